// The security, terminal and log hub: a tab bar over one panel at a time.
import { useState } from 'react';
import { X } from 'lucide-react';
import SecurityScanPanel from './SecurityScanPanel.jsx';
import IntegratedTerminal from './IntegratedTerminal.jsx';
import LogMonitor from './LogMonitor.jsx';
import './tools.css';

export const HUB_TABS = Object.freeze([
  { id: 'security', label: '보안 스캔', color: '#34c759', Panel: SecurityScanPanel },
  { id: 'terminal', label: '통합 터미널', color: '#94a3b8', Panel: IntegratedTerminal },
  { id: 'logs', label: '로그 모니터', color: '#f97316', Panel: LogMonitor },
]);

const tabById = (id) => HUB_TABS.find((tab) => tab.id === id) ?? HUB_TABS[0];

// initialTab: the tab shown when the hub opens ("security" unless the caller asks for another).
// Only the selected panel exists, so switching tabs discards the others and their state.
export default function SecurityHub({ onClose, initialTab = 'security' }) {
  const [selected, setSelected] = useState(() => tabById(initialTab).id);
  const { Panel } = tabById(selected);
  return (
    <div className="tool-panel tools-hub" data-testid="security-hub" data-tab={selected}>
      <div className="hub-tabs" role="tablist">
        {HUB_TABS.map((tab) => {
          const active = tab.id === selected;
          return (
            <button
              type="button"
              role="tab"
              aria-selected={active}
              key={tab.id}
              className={`hub-tab${active ? ' active' : ''}`}
              style={
                active
                  ? { color: tab.color, borderBottomColor: tab.color, fontWeight: 700 }
                  : undefined
              }
              onClick={() => setSelected(tab.id)}
            >
              {tab.label}
            </button>
          );
        })}
        {onClose && (
          <button type="button" className="icon-button hub-close" title="닫기" onClick={onClose}>
            <X size={18} />
          </button>
        )}
      </div>
      <div className="hub-content">
        <Panel />
      </div>
    </div>
  );
}
