// The accelerator report of the hardware page: asked of the native side each time the row is used.
import { useCallback, useState } from 'react';
import { useLiveRef } from '../common/use_live_ref.js';
import { invokeCommand } from '../shell/bridge.js';
import { command } from '../shell/commands.js';
import { failureText } from '../common/failure_text.js';

function isReport(value) {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

// then: runs once the query has ended, whatever its outcome (the window switches page there).
export function useNpuReport() {
  const [report, setReport] = useState(null);
  const [loading, setLoading] = useState(false);
  const live = useLiveRef();

  const load = useCallback(
    async (then) => {
      setLoading(true);
      try {
        const answer = await invokeCommand(command.get_npu_info);
        // Web mode answers null: there is no report to show.
        if (!isReport(answer)) throw new Error('NPU 정보가 없습니다');
        if (live.current) setReport(answer);
      } catch (err) {
        console.error('NPU 정보 로드 실패:', failureText(err));
        if (live.current) setReport(null);
      }
      if (!live.current) return;
      then?.();
      setLoading(false);
    },
    [live],
  );

  return { report, loading, load };
}
