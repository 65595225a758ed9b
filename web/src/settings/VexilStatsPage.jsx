// The statistics page: the backend's system and personal statistics and the performance monitor.
import { PageHeader } from './SettingsRow.jsx';
import PerformanceMonitor from './PerformanceMonitor.jsx';
import {
  datePart,
  meanExecutionTime,
  megabytesText,
  queryHistory,
  readSystemStats,
  secondsText,
} from './statistics.js';

function Stat({ label, value }) {
  return (
    <div className="stat">
      <span className="stat-label">{label}</span>
      <span className="stat-value">{value}</span>
    </div>
  );
}

export default function VexilStatsPage({ userId, base, system, user, loading, onRefresh, onBack }) {
  const totals = system ? readSystemStats(system) : null;
  const history = queryHistory(user);
  return (
    <div className="settings-page">
      <PageHeader title="Vexil 3계층 아키텍처 통계" onBack={onBack} />
      <p className="settings-description">실시간 데이터 스토리지, 컴퓨팅 리소스, 서비스 메트릭스</p>
      <div className="stats-boxes">
        <div className="settings-box">
          <h4>사용자 ID</h4>
          <code className="user-id">{userId}</code>
        </div>
        <div className="settings-box">
          <h4>상태</h4>
          <span className="state-active">✓ 활성</span>
        </div>
      </div>
      <button type="button" className="button-primary" disabled={loading} onClick={onRefresh}>
        {loading ? '로딩 중...' : '통계 새로고침'}
      </button>
      {totals && (
        <section className="settings-box" data-testid="system-stats">
          <h4>📊 시스템 통계</h4>
          <div className="stats-grid">
            <Stat label="총 사용자" value={String(totals.totalUsers)} />
            <Stat label="총 쿼리" value={String(totals.totalQueries)} />
            <Stat label="평균 실행시간" value={secondsText(totals.avgExecutionTime)} />
            <Stat label="저장소 크기" value={megabytesText(totals.totalSize)} />
          </div>
        </section>
      )}
      <PerformanceMonitor userId={userId} base={base} />
      {user && (
        <section className="settings-box" data-testid="user-stats">
          <h4>👤 개인 통계</h4>
          {history.length > 0 ? (
            <div className="stats-grid">
              <Stat label="최근 쿼리:" value={datePart(history[0]?.created_at)} />
              <Stat label="총 쿼리 수:" value={`${history.length}개`} />
              <Stat label="평균 실행시간:" value={secondsText(meanExecutionTime(history))} />
            </div>
          ) : (
            <p className="settings-description">아직 쿼리 기록이 없습니다.</p>
          )}
        </section>
      )}
    </div>
  );
}
