// The first frames of a start: nothing of the sign-in gate before the sign-in check has answered,
// so a returning user's first frame is the application; a check that does not answer leaves the
// gate shown after a moment, and still signs in once it does.
import { expect, it } from 'vitest';
import { render, screen } from '@testing-library/react';
import App from './App.jsx';
import { CHECK_GRACE_MS } from './use_account.js';
import { storeToken } from '../backend/token_store.js';
import { json, stubBackend } from '../test/backend_double.js';
import { startEachTestSignedOut } from '../test/signed_out_start.js';

const KIM = { username: 'kim', email: 'kim@example.com' };

startEachTestSignedOut();

// Every state the page's root goes through: whether the gate or the frame was in it.
function watchRoot(container) {
  const seen = { gate: false, frame: false, gateBeforeFrame: false };
  const look = () => {
    const gate = container.querySelector('.auth-gate') !== null;
    const frame = container.querySelector('[data-testid=sidebar]') !== null;
    if (gate && !seen.frame) seen.gateBeforeFrame = true;
    seen.gate ||= gate;
    seen.frame ||= frame;
  };
  const observer = new MutationObserver(look);
  observer.observe(container, { childList: true, subtree: true });
  return { seen, stop: () => observer.disconnect() };
}

it('a returning user: the frame is the first thing shown, never the gate', async () => {
  await storeToken('tok');
  localStorage.setItem('auth_user', JSON.stringify(KIM));
  const requests = stubBackend();
  const container = document.createElement('div');
  document.body.append(container);
  const watch = watchRoot(container);
  render(<App />, { container });
  expect(container).toBeEmptyDOMElement();
  await screen.findByTestId('sidebar');
  watch.stop();
  expect(watch.seen).toEqual({ gate: false, frame: true, gateBeforeFrame: false });
  expect(requests).toEqual([]);
});

it('a token the backend does not answer for: the gate after a moment, then the frame once it answers', async () => {
  await storeToken('tok');
  let answer;
  stubBackend({
    'GET /api/auth/me': () =>
      new Promise((resolve) => (answer = () => resolve(json(200, { user: KIM })))),
  });
  const started = Date.now();
  render(<App />);
  expect(
    await screen.findByRole('heading', { name: '로그인' }, { timeout: 10_000 }),
  ).toBeInTheDocument();
  expect(Date.now() - started).toBeGreaterThanOrEqual(CHECK_GRACE_MS - 50);
  answer();
  await screen.findByTestId('sidebar');
  expect(screen.queryByRole('heading', { name: '로그인' })).toBeNull();
});
