// Client of the local HTTP backend: accounts, queries, search, agent detection, generators, statistics.
// The host is spelled two ways on purpose (the backend treats both alike); which request uses which is
// part of the contract, so each function names its base explicitly.
import { readToken, storeToken, deleteToken } from './token_store.js';
import { API_URL_KEY, clearCachedUser } from './user_store.js';
import { watchDownload } from '../shell/download.js';
import { flatAnswerOf, searchResultsOf, userRecordOf } from './answers.js';
import { answerTextOf, parseJsonText } from '../common/outside_data.js';

export const BACKEND_BASE = 'http://localhost:8000/api';
export const BACKEND_BASE_NUMERIC = 'http://127.0.0.1:8000/api';

export const PRESENTATION_TIMEOUT_MS = 120_000;
export const DETECTION_TIMEOUT_MS = 30_000;

export const NO_ANSWER = '응답을 생성하지 못했습니다.';
export const LOCAL_FALLBACK_FAILED = '❌ 오류: API 연결 실패. Ollama 서버 상태를 확인해주세요.';
export const PPTX_TYPE =
  'application/vnd.openxmlformats-officedocument.presentationml.presentation';

const JSON_TYPE = { 'Content-Type': 'application/json' };

function bearer(token) {
  return { Authorization: `Bearer ${token}` };
}

function postJson(body, extraHeaders = {}) {
  return { method: 'POST', headers: { ...JSON_TYPE, ...extraHeaders }, body: JSON.stringify(body) };
}

// A body nested too deep counts as one that is not JSON.
function parseJson(text) {
  try {
    return { parsed: true, value: parseJsonText(text) };
  } catch {
    return { parsed: false, value: undefined };
  }
}

// In place of response.json(): a body nested too deep is refused before it is parsed.
async function readJson(response) {
  return parseJsonText(await response.text());
}

// The reply of a query: the answer member as text, or the fixed text when it is empty.
function replyOf(value) {
  return value ? answerTextOf(value) : NO_ANSWER;
}

export function timeoutText(ms) {
  return `요청 시간이 초과되었습니다 (${Math.round(ms / 1000)}초)`;
}

// Runs work(signal) and abandons it after ms: the request and the reading of its body both stop.
async function withTimeout(ms, work) {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), ms);
  try {
    return await work(controller.signal);
  } catch (err) {
    if (controller.signal.aborted) {
      throw new Error(timeoutText(ms), { cause: err });
    }
    throw err;
  } finally {
    clearTimeout(timer);
  }
}

function detailItemText(item) {
  if (typeof item === 'string') {
    return item;
  }
  if (item !== null && typeof item === 'object' && item.msg !== undefined && item.msg !== null) {
    return typeof item.msg === 'string' ? item.msg : JSON.stringify(item.msg);
  }
  return JSON.stringify(item);
}

// The error-text rules of account requests, without the fallback: "" means "use the fallback".
// bareText: sign-up and log-in also accept a body that is itself a JSON text.
export function errorTextFromBody(body, { bareText = false } = {}) {
  if (body !== null && typeof body === 'object' && !Array.isArray(body)) {
    if (typeof body.detail === 'string') {
      return body.detail;
    }
    if (Array.isArray(body.detail)) {
      return body.detail.map(detailItemText).join(', ');
    }
    if (body.message !== undefined && body.message !== null) {
      return typeof body.message === 'string' ? body.message : JSON.stringify(body.message);
    }
  }
  if (bareText && typeof body === 'string') {
    return body;
  }
  return '';
}

// Sign-up and log-in share everything but their path, body and texts.
async function credentialRequest(kind, path, body) {
  const fallback = `${kind} failed`;
  let response;
  let text;
  try {
    response = await fetch(`${BACKEND_BASE}${path}`, postJson(body));
    text = await response.text();
  } catch (err) {
    console.error(`[AUTH] ${kind} exception:`, err?.message ?? err);
    throw err;
  }
  if (!response.ok) {
    const { parsed, value } = parseJson(text);
    // A body that is not JSON stands for {detail: status text}.
    const errorBody = parsed ? value : { detail: response.statusText };
    const message = errorTextFromBody(errorBody, { bareText: true }) || fallback;
    console.error(`[AUTH] ${kind} error:`, message);
    throw new Error(message);
  }
  const { value: data } = parseJson(text);
  const token = data?.token;
  if (typeof token !== 'string' || token === '') {
    console.error(`[AUTH] ${kind} error:`, 'answer without a token');
    throw new Error(fallback);
  }
  console.log(`[AUTH] ${kind} success:`, data.user?.username ?? data.user ?? '');
  await storeToken(token);
  return token;
}

// Both store the returned token (credential store, or memory in web mode) and yield it.
export function signup(email, username, password) {
  return credentialRequest('Signup', '/auth/signup', { email, username, password });
}

export function login(email, password) {
  return credentialRequest('Login', '/auth/login', { email, password });
}

export async function requestLogout(token) {
  const response = await fetch(`${BACKEND_BASE}/auth/logout`, {
    method: 'POST',
    headers: bearer(token),
  });
  if (!response.ok) {
    const { value } = parseJson(await response.text());
    const detail = value?.detail;
    throw new Error(typeof detail === 'string' && detail !== '' ? detail : 'Logout failed');
  }
}

// Never fails: the server-side log-out is best effort, the local state is always cleared.
export async function logout() {
  const token = await readToken();
  if (token) {
    try {
      await requestLogout(token);
    } catch (err) {
      console.error('[AUTH] 로그아웃 요청 실패:', err?.message ?? err);
    }
  }
  await deleteToken();
  clearCachedUser();
}

export async function getCurrentUser() {
  const token = await readToken();
  if (!token) {
    throw new Error('Not authenticated');
  }
  const response = await fetch(`${BACKEND_BASE}/auth/me`, {
    method: 'GET',
    headers: bearer(token),
  });
  if (!response.ok) {
    throw new Error('Failed to get user info');
  }
  const { value } = parseJson(await response.text());
  const user = userRecordOf(value?.user);
  if (!user) {
    throw new Error('Failed to get user info');
  }
  return user;
}

export async function changePassword(currentPassword, newPassword) {
  const token = await readToken();
  if (!token) {
    throw new Error('Not authenticated');
  }
  const response = await fetch(
    `${BACKEND_BASE}/auth/change-password`,
    postJson({ current_password: currentPassword, new_password: newPassword }, bearer(token)),
  );
  const { parsed, value } = parseJson(await response.text());
  if (!response.ok) {
    throw new Error((parsed && errorTextFromBody(value)) || 'Failed to change password');
  }
  return value?.message;
}

function vexilQueryRequest(query, userId, model) {
  return fetch(
    `${BACKEND_BASE}/agent/vexil/query`,
    postJson({ query, user_id: userId, model, use_cache: true }),
  );
}

function logVexilAnswer(data) {
  if (data?.query_id !== undefined) console.log('[CHAT] 쿼리 ID:', data.query_id);
  if (typeof data?.execution_time === 'number') {
    console.log('[CHAT] 실행 시간:', `${data.execution_time.toFixed(2)}s`);
  }
  if (data?.cached !== undefined) console.log('[CHAT] 캐시:', data.cached);
}

// Chat path: the vexil query, falling back to the local agent. Never fails: every failure is a reply.
export async function chatQuery(prompt, { userId, model }) {
  try {
    const response = await vexilQueryRequest(prompt, userId, model);
    if (response.ok) {
      const data = await readJson(response);
      logVexilAnswer(data);
      return replyOf(data?.result || data?.response);
    }
    console.error('[CHAT] Vexil 쿼리 실패:', response.status, await response.text());
    console.warn('[CHAT] 기본 Ollama 엔드포인트로 폴백합니다.');
    const fallback = await fetch(
      `${BACKEND_BASE}/agent/query`,
      postJson({ agent_type: 'local', model, query: prompt }),
    );
    if (!fallback.ok) {
      return LOCAL_FALLBACK_FAILED;
    }
    const data = await readJson(fallback);
    return replyOf(data?.response);
  } catch (err) {
    console.error('[CHAT] 실패:', err);
    return `❌ 오류: ${err?.message ?? err}`;
  }
}

// Workspace path: the vexil query alone. Never fails.
export async function workspaceQuery(prompt, { userId, model }) {
  try {
    const response = await vexilQueryRequest(prompt, userId, model);
    if (!response.ok) {
      return `❌ 오류: ${await response.text()}`;
    }
    const data = await readJson(response);
    logVexilAnswer(data);
    return replyOf(data?.result);
  } catch (err) {
    console.error('[WORKSPACE] 실패:', err);
    return `❌ 오류: ${err?.message ?? err}`;
  }
}

// Yields the raw results (no relevance filtering here); never fails.
export async function webSearch(text) {
  const url = `${BACKEND_BASE}/search/web?query=${encodeURIComponent(text)}&limit=5`;
  try {
    const response = await fetch(url, postJson({ query: text, limit: 5 }));
    if (!response.ok) {
      console.warn('[WEB-SEARCH] 검색 실패:', response.status);
      return [];
    }
    return searchResultsOf((await readJson(response))?.results);
  } catch (err) {
    console.error('[WEB-SEARCH] 오류:', err);
    return [];
  }
}

function agentsOf(data) {
  const agents = data?.detected_agents;
  return agents !== null && typeof agents === 'object' && !Array.isArray(agents) ? agents : {};
}

// The ecosystem view's detection: a plain GET. Yields the map, or null for a failed answer (the view
// keeps its map); a request that cannot complete rejects.
export async function detectAgentsForEcosystem() {
  const response = await fetch(`${BACKEND_BASE}/agent/detect`);
  if (!response.ok) {
    return null;
  }
  return agentsOf(await readJson(response));
}

// The settings page's detection: numeric host, JSON header, abandoned after 30 s.
// Yields {ok: true, agents} or {ok: false, status, bodyText}; a request that cannot complete rejects.
export function detectAgentsForSettings() {
  return withTimeout(DETECTION_TIMEOUT_MS, async (signal) => {
    const response = await fetch(`${BACKEND_BASE_NUMERIC}/agent/detect`, {
      method: 'GET',
      headers: { ...JSON_TYPE },
      signal,
    });
    if (!response.ok) {
      return { ok: false, status: response.status, bodyText: await response.text() };
    }
    return { ok: true, agents: agentsOf(await readJson(response)) };
  });
}

// Only the statistics take their base from local storage.
export function statisticsBase() {
  return localStorage.getItem(API_URL_KEY) || BACKEND_BASE;
}

// System statistics first, then the user's. okOnly: keep a body only for an OK status (settings
// page); otherwise parse both whatever their status (performance monitor).
export async function fetchStatistics(userId, { okOnly = true, base = statisticsBase() } = {}) {
  const read = async (response) => (okOnly && !response.ok ? null : readJson(response));
  const system = await read(await fetch(`${base}/agent/vexil/stats`));
  const user = await read(
    await fetch(`${base}/agent/vexil/stats/user/${encodeURIComponent(userId)}`),
  );
  return { system, user };
}

// Generators of the ecosystem view and the provider-agent query: a failed answer fails with
// "API error: " and the status text; an OK answer is handed back whatever its `success`.
async function generatorRequest(path, body) {
  const response = await fetch(`${BACKEND_BASE_NUMERIC}${path}`, postJson(body));
  if (!response.ok) {
    throw new Error(`API error: ${response.statusText}`);
  }
  return flatAnswerOf(await readJson(response));
}

export const queryProviderAgent = ({ agentType, model, apiKey, query }) =>
  generatorRequest('/agent/query', { agent_type: agentType, model, api_key: apiKey, query });
export const generateImagePrompt = ({ prompt, style }) =>
  generatorRequest('/image/generate', { prompt, style });
export const generatePresentation = ({ topic, audience, numSlides }) =>
  generatorRequest('/presentation/generate', { topic, audience, num_slides: numSlides });
export const generateCode = ({ task, language }) =>
  generatorRequest('/code/generate', { task, language });
export const generateDocument = ({ topic, docType, length }) =>
  generatorRequest('/document/generate', { topic, doc_type: docType, length });
export const analyzeData = ({ data, analysisType }) =>
  generatorRequest('/analysis/analyze', { data, analysis_type: analysisType });

// The chat flow's presentation request: abandoned after 120 s. Yields {ok, data} (data null when
// the body is not JSON); a request that cannot complete rejects.
export function requestPresentationFromChat({ topic, fileContent = '' }) {
  return withTimeout(PRESENTATION_TIMEOUT_MS, async (signal) => {
    const response = await fetch(`${BACKEND_BASE_NUMERIC}/presentation/generate`, {
      ...postJson({
        topic,
        audience: 'investor',
        num_slides: 10,
        file_content: fileContent,
        use_file_context: fileContent !== '',
      }),
      signal,
    });
    const { value } = parseJson(await response.text());
    return { ok: response.ok, data: value ?? null };
  });
}

export function presentationFileName(data, now = Date.now()) {
  return data?.filename || `presentation_${now}.pptx`;
}

// The object URL must outlive the click: the web view starts the download after the click
// returns and reads the file through the URL, so it is revoked a while later, not at once.
export const DOWNLOAD_URL_LIFETIME_MS = 60_000;

// Hands the presentation to the web view's download and resolves with its file name once the
// download has ended well; rejects on bad Base64, or with the reason the download failed.
export async function downloadPresentation(
  data,
  { now = Date.now(), doc = document, keepUrlMs = DOWNLOAD_URL_LIFETIME_MS } = {},
) {
  const binary = atob(data.pptx_base64);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) {
    bytes[i] = binary.charCodeAt(i);
  }
  const file = new Blob([bytes], { type: PPTX_TYPE });
  const url = URL.createObjectURL(file);
  // The download cannot read the file once the URL is revoked: no word by then is no success.
  const download = watchDownload(url, { timeoutMs: keepUrlMs });
  let started = false;
  try {
    const link = doc.createElement('a');
    link.href = url;
    link.download = presentationFileName(data, now);
    doc.body.appendChild(link);
    link.click();
    link.remove();
    started = true;
  } finally {
    if (started) setTimeout(() => URL.revokeObjectURL(url), keepUrlMs);
    else {
      download.stop();
      URL.revokeObjectURL(url);
    }
  }
  await download.ended;
  return presentationFileName(data, now);
}
