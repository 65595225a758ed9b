// Escape and the layers that register for it: a layer hears the key from the moment it is in the
// document, before the page has painted it or run its other effects.
import { afterEach, beforeEach, expect, it } from 'vitest';
import { createRoot } from 'react-dom/client';
import { useEscapeCloses } from './use_escape.js';

function Layer({ onClose }) {
  useEscapeCloses(true, onClose);
  return <div data-layer="" />;
}

let host;
let root;
let actEnvironment;

beforeEach(() => {
  // Rendered as the page renders, not inside act(), which would run every effect at once.
  actEnvironment = globalThis.IS_REACT_ACT_ENVIRONMENT;
  globalThis.IS_REACT_ACT_ENVIRONMENT = false;
  host = document.createElement('div');
  document.body.append(host);
  root = createRoot(host);
});

afterEach(() => {
  root.unmount();
  host.remove();
  globalThis.IS_REACT_ACT_ENVIRONMENT = actEnvironment;
});

it('Escape pressed as soon as the layer is in the document closes it', async () => {
  let closed = 0;
  // A mutation observer runs right after the change that shows the layer, as a key already
  // waiting in the page's queue would.
  const pressed = new Promise((resolve) => {
    const observer = new MutationObserver(() => {
      if (!host.querySelector('[data-layer]')) return;
      observer.disconnect();
      window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
      resolve();
    });
    observer.observe(host, { childList: true, subtree: true });
  });
  root.render(<Layer onClose={() => (closed += 1)} />);
  await pressed;
  expect(closed).toBe(1);
});
