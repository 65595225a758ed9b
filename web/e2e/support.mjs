// Page-test support: the built page on loopback, the stand-in backend, and Debian's Chromium with a
// fresh profile and home. The page's fixed backend address (port 8000) is routed to the stand-in.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { createInterface } from 'node:readline';
import { after, afterEach, before, beforeEach } from 'node:test';
import { chromium } from 'playwright-core';
import { startDistServer } from '../scripts/serve-dist.mjs';

const web = path.dirname(path.dirname(fileURLToPath(import.meta.url)));
const repo = path.dirname(web);
export const BACKEND_SCRIPT = path.join(repo, 'standins', 'backend', 'server.mjs');
const CHROMIUM = process.env.CHROMIUM_PATH || '/usr/bin/chromium';
const START_DEADLINE_MS = 15_000;

export const CHROMIUM_FLAGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

// Starts the stand-in on a free port and waits for its "listening on URL" line.
function startBackend() {
  const child = spawn(process.execPath, [BACKEND_SCRIPT, '--port', '0', '--memory'], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      child.kill('SIGTERM');
      reject(new Error('the stand-in backend did not report its address in time'));
    }, START_DEADLINE_MS);
    child.once('exit', (code) => reject(new Error(`the stand-in backend exited with ${code}`)));
    const lines = createInterface({ input: child.stdout });
    lines.once('line', (line) => {
      clearTimeout(timer);
      const url = /listening on (http:\/\/127\.0\.0\.1:\d+)/.exec(line)?.[1];
      if (!url) reject(new Error(`unexpected first line from the backend: ${line}`));
      else resolve({ url, close: () => stopChild(child) });
    });
  });
}

function stopChild(child) {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  return new Promise((resolve) => {
    child.once('exit', resolve);
    child.kill('SIGTERM');
  });
}

// Uses ULVO_E2E_PAGE_URL / ULVO_E2E_BACKEND_URL when the caller already runs them.
export async function startServices() {
  const stops = [];
  let pageUrl = process.env.ULVO_E2E_PAGE_URL;
  let backendUrl = process.env.ULVO_E2E_BACKEND_URL;
  if (!pageUrl) {
    // The build the C++ build embeds when the test run names it, else web/dist.
    const dist = process.env.ULVO_E2E_DIST || path.join(web, 'dist');
    if (!existsSync(path.join(dist, 'index.html')))
      throw new Error(`${dist} holds no built page: run "npm run build" first`);
    const server = await startDistServer({ root: dist, port: 0 });
    pageUrl = server.url;
    stops.push(server.close);
  }
  if (!backendUrl) {
    const backend = await startBackend();
    backendUrl = backend.url;
    stops.push(backend.close);
  }
  return {
    pageUrl,
    backendUrl,
    stop: () => Promise.all(stops.map((stop) => stop())),
  };
}

// A fresh browser profile and home for each test; the page's backend addresses go to the stand-in.
export async function openBrowser(services) {
  const home = mkdtempSync(path.join(tmpdir(), 'ulvo-e2e-home-'));
  const profile = mkdtempSync(path.join(tmpdir(), 'ulvo-e2e-profile-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    args: CHROMIUM_FLAGS,
    env: {
      ...process.env,
      HOME: home,
      XDG_CONFIG_HOME: path.join(home, '.config'),
      XDG_CACHE_HOME: path.join(home, '.cache'),
    },
    locale: 'ko-KR',
    viewport: { width: 1100, height: 760 },
  });
  const backend = new URL(services.backendUrl);
  await context.route(/^http:\/\/(localhost|127\.0\.0\.1):8000\//, (route) => {
    const target = new URL(route.request().url());
    target.host = backend.host;
    return route.continue({ url: target.href });
  });
  const page = context.pages()[0] ?? (await context.newPage());
  const consoleLines = [];
  page.on('console', (message) =>
    consoleLines.push({ type: message.type(), text: message.text() }),
  );
  return {
    page,
    consoleLines,
    close: async () => {
      await context.close();
      rmSync(home, { recursive: true, force: true });
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// The hooks every page test file shares: the page server and the stand-in backend for the whole
// file, the backend reset before each test (ahead of the file's own hooks), and a fresh browser
// for each test (opened with `session.open()`, or `session.openSignedIn(user)`), closed after it.
export function pageTestSession() {
  const session = { services: null, backend: null, browser: null };
  before(async () => {
    session.services = await startServices();
    session.backend = backendClient(session.services);
  });
  after(async () => {
    await session.services?.stop();
  });
  beforeEach(async () => {
    await session.backend.reset();
  });
  afterEach(async () => {
    await session.browser?.close();
    session.browser = null;
  });
  session.open = async () => {
    session.browser = await openBrowser(session.services);
    return session.browser.page;
  };
  // A new account at the stand-in, a fresh browser on the page, signed in as it. `beforeStart`
  // runs before the page is loaded, `beforeSignIn` on the shown gate, for what the page reads
  // when it starts or signs in.
  session.openSignedIn = async (user, { beforeStart, beforeSignIn } = {}) => {
    await session.backend.signup(user);
    const page = await session.open();
    await beforeStart?.(page);
    await page.goto(session.services.pageUrl);
    await beforeSignIn?.(page);
    await signIn(page, user);
    return page;
  };
  return session;
}

// Fills the shown sign-in form with a user's email and password and submits it.
export async function submitSignIn(page, { email, password }) {
  await page.getByLabel('이메일').fill(email);
  await page.getByLabel('비밀번호', { exact: true }).fill(password);
  await page.getByRole('button', { name: '로그인', exact: true }).click();
}

// Signs in on the shown page and waits for the frame behind the gate.
async function signIn(page, user) {
  await submitSignIn(page, user);
  await page.getByTestId('sidebar').waitFor();
}

// Talks to the stand-in directly from the test process.
export function backendClient(services) {
  const call = async (method, pathname, body, headers = {}) => {
    const response = await fetch(`${services.backendUrl}${pathname}`, {
      method,
      headers: body === undefined ? headers : { 'Content-Type': 'application/json', ...headers },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const text = await response.text();
    return { status: response.status, body: text ? JSON.parse(text) : null };
  };
  return {
    reset: ({ keepData = false } = {}) =>
      call('POST', '/__control/reset', keepData ? { keep_data: true } : {}),
    fail: (rules) => call('POST', '/__control/fail', rules),
    requests: async () => (await call('GET', '/__control/requests')).body.requests,
    signup: (user) => call('POST', '/api/auth/signup', user),
  };
}
