// The performance monitor's samples and current metrics: a load once when shown, again whenever
// the auto-refresh switch, the user id or the base changes, and every 10 seconds while auto
// refresh is on. Loads may overlap; each one appends its own sample.
import { useCallback, useEffect, useReducer, useState } from 'react';
import { useLiveRef } from '../common/use_live_ref.js';
import { fetchStatistics } from '../backend/client.js';
import { failureText } from '../common/failure_text.js';
import { REFRESH_MS, appendSample, makeSample } from './statistics.js';

const clock = () => Date.now();

const initial = { samples: [], current: null, inFlight: 0 };

export function monitorReducer(state, action) {
  switch (action.type) {
    case 'start':
      return { ...state, inFlight: state.inFlight + 1 };
    case 'loaded':
      return {
        ...state,
        current: { system: action.system, user: action.user, time: action.time },
        samples: appendSample(state.samples, makeSample(action.system, action.user, action.time)),
      };
    case 'end':
      return { ...state, inFlight: Math.max(0, state.inFlight - 1) };
    default:
      return state;
  }
}

export function usePerformanceMonitor({ userId, base, now = clock }) {
  const [state, dispatch] = useReducer(monitorReducer, initial);
  const [autoRefresh, setAutoRefresh] = useState(true);
  const live = useLiveRef();

  const load = useCallback(async () => {
    dispatch({ type: 'start' });
    try {
      const { system, user } = await fetchStatistics(userId, { okOnly: false, base });
      if (live.current) dispatch({ type: 'loaded', system, user, time: now() });
    } catch (err) {
      console.error('메트릭 로드 실패:', failureText(err));
    } finally {
      if (live.current) dispatch({ type: 'end' });
    }
  }, [userId, base, now, live]);

  useEffect(() => {
    load();
    if (!autoRefresh) return undefined;
    const timer = setInterval(load, REFRESH_MS);
    return () => clearInterval(timer);
  }, [autoRefresh, load]);

  return {
    samples: state.samples,
    current: state.current,
    loading: state.inFlight > 0,
    autoRefresh,
    toggleAutoRefresh: () => setAutoRefresh((on) => !on),
    refresh: load,
  };
}
