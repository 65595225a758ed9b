// The statistics page's two records, loaded when the page is opened and on every refresh; a failed
// answer keeps the record shown before.
import { useCallback, useState } from 'react';
import { useLiveRef } from '../common/use_live_ref.js';
import { fetchStatistics } from '../backend/client.js';
import { failureText } from '../common/failure_text.js';

export function useVexilStatistics(userId) {
  const [system, setSystem] = useState(null);
  const [user, setUser] = useState(null);
  const [loading, setLoading] = useState(false);
  const live = useLiveRef();

  const load = useCallback(async () => {
    setLoading(true);
    try {
      const answer = await fetchStatistics(userId, { okOnly: true });
      if (!live.current) return;
      if (answer.system) setSystem(answer.system);
      if (answer.user) setUser(answer.user);
    } catch (err) {
      console.error('Vexil 통계 로드 실패:', failureText(err));
    } finally {
      if (live.current) setLoading(false);
    }
  }, [userId, live]);

  return { system, user, loading, load };
}
