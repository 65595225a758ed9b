// One parallel task batch of the agent pool: progress, status and, when open, its figures.
import { useLanguage } from '../common/language.js';
import { translucent } from './status_colours.js';

export default function BatchCard({ batch, expanded, onToggle, statusColour }) {
  const ko = useLanguage() === 'ko';
  const done = batch.successCount + batch.failureCount;
  const progress = batch.totalTasks > 0 ? (done / batch.totalTasks) * 100 : 0;
  const time = batch.totalExecutionTime ? `${Math.round(batch.totalExecutionTime)}ms` : '-';
  const rate =
    batch.totalTasks > 0 ? `${Math.round((batch.successCount / batch.totalTasks) * 100)}%` : '-';
  return (
    <div
      className="batch-card"
      style={{ borderColor: translucent(statusColour, 0.35) }}
      data-testid={`batch-${batch.id}`}
    >
      <button type="button" className="batch-header" onClick={onToggle}>
        <span>📦</span>
        <span className="batch-title">
          {ko ? `배치 #${batch.batchNumber}` : `Batch #${batch.batchNumber}`}
        </span>
        <span className="batch-meta">
          {batch.totalTasks} {ko ? '작업' : 'tasks'} • {batch.agents.length}{' '}
          {ko ? '에이전트' : 'agents'}
        </span>
        <span className="batch-bar">
          <span
            className="batch-bar-fill"
            style={{ width: `${progress}%`, background: statusColour }}
          />
        </span>
        <span
          className="status-badge"
          style={{ color: statusColour, background: translucent(statusColour, 0.15) }}
        >
          {batch.status}
        </span>
        <span className={`batch-chevron${expanded ? ' open' : ''}`}>▼</span>
      </button>
      {expanded && (
        <div className="batch-body">
          <div className="batch-figures">
            <span>성공: {batch.successCount}</span>
            <span>실패: {batch.failureCount}</span>
            <span>소요시간: {time}</span>
            <span>성공률: {rate}</span>
          </div>
          <div className="batch-agents">
            할당된 에이전트: {batch.agents.map((a) => a.name).join(', ')}
          </div>
        </div>
      )}
    </div>
  );
}
