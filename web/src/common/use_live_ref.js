// Whether the component is still mounted: an answer that arrives after it is gone changes nothing.
import { useEffect, useRef } from 'react';

export function useLiveRef() {
  const live = useRef(true);
  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);
  return live;
}
