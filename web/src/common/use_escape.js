// Escape closes the topmost thing that is open: each open layer (a box, a menu, a panel, the
// settings window) registers here, and only the one registered last hears the key. Other listeners
// of the key (voice off) are not affected.
import { useLayoutEffect } from 'react';
import { useLatest } from './use_latest.js';

const layers = [];

// A key pressed inside an input method's composition (Korean input) belongs to the composition:
// isComposing during it, and keyCode 229 for the key that the input method itself took.
function composing(event) {
  return event.isComposing || event.keyCode === 229;
}

function onKeyDown(event) {
  if (event.key !== 'Escape' || composing(event) || layers.length === 0) return;
  layers[layers.length - 1].current();
}

// While `open`, Escape calls `close` unless a layer opened later is still open. The layer listens
// from the commit that shows it (a layout effect runs before the page gets back to its events), so
// a key pressed the moment the layer appears closes it.
export function useEscapeCloses(open, close) {
  const latest = useLatest(close);
  useLayoutEffect(() => {
    if (!open) return undefined;
    layers.push(latest);
    if (layers.length === 1) window.addEventListener('keydown', onKeyDown);
    return () => {
      layers.splice(layers.lastIndexOf(latest), 1);
      if (layers.length === 0) window.removeEventListener('keydown', onKeyDown);
    };
  }, [open, latest]);
}
