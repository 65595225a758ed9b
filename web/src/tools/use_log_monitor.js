// State of the simulated live log: a timer that puts a random entry in front while running.
import { useCallback, useEffect, useRef, useState } from 'react';
import { useLatest } from '../common/use_latest.js';

export const LOG_INTERVAL_MS = 1500;
export const LOG_LIMIT = 100;
// INFO three times in five.
export const LOG_LEVELS = Object.freeze(['INFO', 'INFO', 'INFO', 'WARN', 'ERROR']);
export const LOG_MESSAGES = Object.freeze([
  'Dravik: 워크스페이스 인덱싱 완료',
  'Wardelin: PII 마스킹 처리됨',
  'Quellor: 검색 패턴 최적화 중...',
  'Brain: Gemini-Pro 엔진 전환 시도',
  'System: AppleScript 실행 권한 확인됨',
]);

const pick = (list, random) => list[Math.min(list.length - 1, Math.floor(random() * list.length))];

// random: a source of numbers in [0, 1); now: the clock. Both replaceable for tests.
export function makeLogEntry(id, random = Math.random, now = () => new Date()) {
  return {
    id,
    timestamp: now().toLocaleTimeString(),
    level: pick(LOG_LEVELS, random),
    message: pick(LOG_MESSAGES, random),
  };
}

export function useLogMonitor({ random = Math.random, now = () => new Date() } = {}) {
  const [entries, setEntries] = useState([]);
  const [running, setRunning] = useState(true);
  const nextId = useRef(1);
  const source = useLatest({ random, now });

  // The timer lives exactly while the panel exists and runs.
  useEffect(() => {
    if (!running) return undefined;
    const timer = setInterval(() => {
      const entry = makeLogEntry(nextId.current++, source.current.random, source.current.now);
      setEntries((list) => [entry, ...list].slice(0, LOG_LIMIT));
    }, LOG_INTERVAL_MS);
    return () => clearInterval(timer);
  }, [running, source]);

  const toggle = useCallback(() => setRunning((r) => !r), []);
  return { entries, running, toggle };
}
