// The values of the last committed render, for callbacks and effects that outlive that render:
// they read `.current` and see the newest values without being made anew. The ref is written in
// the commit (before any layout effect or event can call back), never during render.
import { useInsertionEffect, useRef } from 'react';

export function useLatest(value) {
  const latest = useRef(value);
  useInsertionEffect(() => {
    latest.current = value;
  });
  return latest;
}
