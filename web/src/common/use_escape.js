// Escape closes the topmost thing that is open: each open layer (a box, a menu, the settings
// window) registers here, and only the one registered last hears the key. Other listeners of
// the key (voice off) are not affected.
import { useEffect } from 'react';
import { useLatest } from './use_latest.js';

const layers = [];

function onKeyDown(event) {
  // Escape inside an input method's composition only ends the composition.
  if (event.key !== 'Escape' || event.isComposing || layers.length === 0) return;
  layers[layers.length - 1].current();
}

// While `open`, Escape calls `close` unless a layer opened later is still open.
export function useEscapeCloses(open, close) {
  const latest = useLatest(close);
  useEffect(() => {
    if (!open) return undefined;
    layers.push(latest);
    if (layers.length === 1) window.addEventListener('keydown', onKeyDown);
    return () => {
      layers.splice(layers.lastIndexOf(latest), 1);
      if (layers.length === 0) window.removeEventListener('keydown', onKeyDown);
    };
  }, [open, latest]);
}
