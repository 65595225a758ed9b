// The performance monitor of the statistics page: current metrics, trend charts over the last 60
// samples, and the auto refresh.
import { RefreshCw } from 'lucide-react';
import TrendChart from './TrendChart.jsx';
import { usePerformanceMonitor } from './use_performance_monitor.js';
import {
  cacheHitRate,
  cacheTtlText,
  megabytesText,
  readSystemStats,
  secondsText,
} from './statistics.js';

function Card({ title, value, caption }) {
  return (
    <div className="metric-card">
      <div className="metric-title">{title}</div>
      <div className="metric-value">{value}</div>
      <div className="metric-caption">{caption}</div>
    </div>
  );
}

export default function PerformanceMonitor({ userId, base }) {
  const monitor = usePerformanceMonitor({ userId, base });
  const { current, samples, loading } = monitor;
  const system = current ? readSystemStats(current.system) : null;
  return (
    <section className="performance-monitor settings-box" data-testid="performance-monitor">
      <div className="monitor-header">
        <h4>Vexil 성능 모니터</h4>
        <button
          type="button"
          className="monitor-toggle"
          aria-pressed={monitor.autoRefresh}
          onClick={monitor.toggleAutoRefresh}
        >
          {monitor.autoRefresh ? '🟢 활성' : '⚪ 비활성'}
        </button>
        <button
          type="button"
          className="button-secondary monitor-refresh"
          disabled={loading}
          onClick={monitor.refresh}
        >
          <RefreshCw size={14} className={loading ? 'spinning' : ''} aria-hidden="true" /> 새로고침
        </button>
      </div>
      {system && (
        <div className="metric-cards">
          <Card title="처리량" value={String(system.totalQueries)} caption="총 쿼리" />
          <Card
            title="응답시간"
            value={secondsText(system.avgExecutionTime)}
            caption="평균 실행시간"
          />
          <Card
            title="캐시 효율"
            value={`${cacheHitRate(current.user).toFixed(1)}%`}
            caption="히트율"
          />
          <Card title="저장소" value={megabytesText(system.totalSize)} caption="총 크기" />
        </div>
      )}
      {samples.length >= 2 && (
        <div className="trend-charts">
          <TrendChart
            title="쿼리 처리량 추이"
            caption="최근 60개 측정"
            values={samples.map((s) => s.queryCount)}
          />
          <TrendChart
            title="응답시간 추이 (초)"
            caption="10초 주기 갱신"
            values={samples.map((s) => s.meanTime * 10)}
          />
          <TrendChart
            title="캐시 히트율 추이 (%)"
            caption="0-100%"
            values={samples.map((s) => s.hitRate)}
          />
        </div>
      )}
      {system && (
        <div className="settings-box system-state">
          <h4>시스템 상태</h4>
          <div>
            활성 캐시 항목: <strong>{system.cachedQueries}</strong>
          </div>
          <div>
            활성 쿼리: <strong>{system.activeQueries}</strong>
          </div>
          <div>
            저장 데이터 항목: <strong>{system.totalItems}</strong>
          </div>
          <div>
            캐시 TTL: <strong>{cacheTtlText(system.cacheTtl)}</strong>
          </div>
        </div>
      )}
    </section>
  );
}
