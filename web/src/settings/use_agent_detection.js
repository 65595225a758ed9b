// The agent detection of the developer page; the map survives in local storage between openings.
import { useCallback, useState } from 'react';
import { useLiveRef } from '../common/use_live_ref.js';
import { detectAgentsForSettings } from '../backend/client.js';
import { failureText } from '../common/failure_text.js';
import { storeBestEffort } from '../common/best_effort_store.js';

export const DETECTED_AGENTS_KEY = 'detectedAgents';
export const DETECTION_DONE = '✅ 에이전트 감지 완료!';

export function detectionFailedText(status) {
  return `❌ 에이전트 감지 실패 (상태: ${status})`;
}

export function detectionUnreachableText(failure) {
  return (
    `❌ 에이전트 감지 실패:\n\n${failureText(failure)}\n\n` +
    '• Backend 서버(8000)가 실행 중인지 확인하세요\n• 네트워크 연결을 확인하세요'
  );
}

// A missing or unreadable value gives no map.
export function readDetectedAgents() {
  const raw = localStorage.getItem(DETECTED_AGENTS_KEY);
  if (!raw) return null;
  try {
    const map = JSON.parse(raw);
    return map !== null && typeof map === 'object' && !Array.isArray(map) ? map : null;
  } catch {
    return null;
  }
}

export function useAgentDetection({ alert = (text) => window.alert(text) } = {}) {
  const [agents, setAgents] = useState(readDetectedAgents);
  const [running, setRunning] = useState(false);
  const live = useLiveRef();

  const detect = useCallback(async () => {
    setRunning(true);
    try {
      const answer = await detectAgentsForSettings();
      if (answer.ok) {
        // Kept for the next opening only: a full storage does not make the detection fail.
        storeBestEffort(
          DETECTED_AGENTS_KEY,
          JSON.stringify(answer.agents),
          '[AGENTS] 감지 결과를 저장하지 못했습니다:',
        );
        if (live.current) setAgents(answer.agents);
        alert(DETECTION_DONE);
      } else {
        console.error('[AGENTS] 에이전트 감지 응답:', answer.bodyText);
        alert(detectionFailedText(answer.status));
      }
    } catch (err) {
      alert(detectionUnreachableText(err));
    } finally {
      if (live.current) setRunning(false);
    }
  }, [alert, live]);

  return { agents, running, detect };
}
