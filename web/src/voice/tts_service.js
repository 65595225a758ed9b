// Requests to the outside text-to-speech service. Tests point the page at a local fake through the
// local-storage key below; only loopback addresses are honoured there, so the key can never send
// the user's service key to another host.
export const SERVICE_ORIGIN = 'https://api.elevenlabs.io';
export const TEST_ORIGIN_KEY = 'ulvo_test_tts_origin';
export const MODEL_ID = 'eleven_monolingual_v1';
export const VOICE_SETTINGS = Object.freeze({ stability: 0.5, similarity_boost: 0.75 });

const LOOPBACK_HOSTS = new Set(['127.0.0.1', 'localhost', '[::1]']);

export function serviceOrigin() {
  let override;
  try {
    override = globalThis.localStorage?.getItem(TEST_ORIGIN_KEY) ?? null;
  } catch {
    override = null;
  }
  if (!override) return SERVICE_ORIGIN;
  try {
    const url = new URL(override);
    if (url.protocol === 'http:' && LOOPBACK_HOSTS.has(url.hostname)) return url.origin;
  } catch {
    // fall through to the real service
  }
  return SERVICE_ORIGIN;
}

// Yields the fetch Response of the speech request for text.
export function requestSpeech(text, { key, voiceId }) {
  return fetch(`${serviceOrigin()}/v1/text-to-speech/${encodeURIComponent(voiceId)}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', 'xi-api-key': key },
    body: JSON.stringify({ text, model_id: MODEL_ID, voice_settings: { ...VOICE_SETTINGS } }),
  });
}

export function requestVoices({ key }) {
  return fetch(`${serviceOrigin()}/v1/voices`, { headers: { 'xi-api-key': key } });
}

// The failure text of an error answer: the service's detail.message, else the HTTP status text.
export async function errorAnswerText(response) {
  let detail;
  try {
    detail = (await response.json())?.detail?.message ?? null;
  } catch {
    detail = null;
  }
  return `TTS API Error: ${typeof detail === 'string' && detail !== '' ? detail : response.statusText}`;
}
