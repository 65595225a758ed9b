// The live log monitor: simulated entries, newest first, with a stop and start toggle.
import { Play, Square } from 'lucide-react';
import { useLogMonitor } from './use_log_monitor.js';
import './tools.css';

export const LEVEL_COLORS = Object.freeze({ INFO: '#60a5fa', WARN: '#fbbf24', ERROR: '#ef4444' });

export default function LogMonitor() {
  const { entries, running, toggle } = useLogMonitor();
  return (
    <div className="tool-body log-panel" data-testid="log-monitor">
      <div className="tool-header">
        <h3 style={{ color: '#f97316' }}>실시간 로그 모니터</h3>
        <div className="tool-header-actions">
          <button
            type="button"
            className="tool-button log-toggle"
            style={{ color: running ? '#ef4444' : '#34c759' }}
            onClick={toggle}
          >
            {running ? (
              <Square size={12} fill="currentColor" />
            ) : (
              <Play size={12} fill="currentColor" />
            )}
            {running ? ' 중지' : ' 시작'}
          </button>
        </div>
      </div>
      <div className="log-list" data-testid="log-list">
        {entries.map((entry) => (
          <div className="log-row" key={entry.id}>
            <span className="log-time">{entry.timestamp}</span>
            <span className="log-level" style={{ color: LEVEL_COLORS[entry.level] }}>
              {entry.level}
            </span>
            <span className="log-message">{entry.message}</span>
          </div>
        ))}
      </div>
    </div>
  );
}
