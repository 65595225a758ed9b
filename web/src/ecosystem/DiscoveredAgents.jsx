// The discovered agents: a category filter and one card per agent, with install or enable.
import { useState } from 'react';

const BADGES = { available: '설치 가능', installed: '설치됨' };

// "All" and every category, in order of first appearance.
export function agentCategories(agents) {
  return [...new Set(agents.map((a) => a.category))];
}

export default function DiscoveredAgents({ agents, onInstall, onEnable }) {
  const [category, setCategory] = useState('All');
  const shown = category === 'All' ? agents : agents.filter((a) => a.category === category);
  return (
    <section className="eco-section" data-testid="discovered-agents">
      <h3>{`발견된 에이전트 (${agents.length})`}</h3>
      <div className="eco-chips">
        {['All', ...agentCategories(agents)].map((c) => (
          <button
            key={c}
            type="button"
            className={`eco-chip${category === c ? ' active' : ''}`}
            onClick={() => setCategory(c)}
          >
            {c === 'All' ? '모두' : c}
          </button>
        ))}
      </div>
      <div className="eco-grid">
        {shown.map((agent, i) => (
          <div className="eco-card discovered-agent" key={`${agent.id}-${i}`} data-agent={agent.id}>
            <div className="eco-row">
              <span className="eco-card-title">{agent.name}</span>
              <span className={`eco-badge status-${agent.status}`}>
                {BADGES[agent.status] ?? '활성화됨'}
              </span>
            </div>
            <div className="eco-dim">{agent.category}</div>
            <p className="eco-dim">{agent.description}</p>
            {agent.status === 'available' && (
              <button type="button" className="eco-button" onClick={() => onInstall(agent)}>
                설치
              </button>
            )}
            {agent.status === 'installed' && (
              <button type="button" className="eco-button" onClick={() => onEnable(agent)}>
                활성화
              </button>
            )}
            {agent.status === 'enabled' && (
              <button type="button" className="eco-button" disabled>
                활성화됨
              </button>
            )}
          </div>
        ))}
      </div>
    </section>
  );
}
