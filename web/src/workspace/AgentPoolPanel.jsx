// The agent pool of a workspace run: six figures, one tile per agent and the task batches.
import { useState } from 'react';
import { useLanguage } from '../common/language.js';
import BatchCard from './BatchCard.jsx';
import { agentColour, batchColour, translucent } from './status_colours.js';

const AGENT_MARKS = { idle: '⏸️', working: '⚙️', completed: '✅', failed: '❌' };

const LABELS = {
  ko: [
    '전체 에이전트',
    '활성 에이전트',
    '유휴 에이전트',
    '전체 진행도',
    '처리량',
    '남은 시간',
    '에이전트 풀 상태',
    '병렬 작업 배치',
  ],
  en: [
    'Total Agents',
    'Active Agents',
    'Idle Agents',
    'Overall Progress',
    'Throughput',
    'Time Left',
    'Agent Pool Status',
    'Parallel Task Batches',
  ],
};

export default function AgentPoolPanel({ poolState }) {
  const [open, setOpen] = useState(() => new Set());
  const labels = useLanguage() === 'ko' ? LABELS.ko : LABELS.en;
  const toggle = (id) =>
    setOpen((ids) => {
      const next = new Set(ids);
      if (next.has(id)) next.delete(id);
      else next.add(id);
      return next;
    });
  const remaining = poolState.estimatedTimeRemaining
    ? `${Math.round(poolState.estimatedTimeRemaining / 1000)}s`
    : '-';
  const figures = [
    poolState.totalAgents,
    poolState.activeAgents,
    poolState.idleAgents,
    `${poolState.overallProgress}%`,
    `${poolState.throughput} t/s`,
    remaining,
  ];
  return (
    <section className="agent-pool-panel" data-testid="agent-pool-panel">
      <h4>🤖 Multi-Agent Orchestration</h4>
      <div className="pool-figures">
        {figures.map((value, i) => (
          <div className="pool-figure" key={labels[i]}>
            <div className="pool-figure-value">{value}</div>
            <div className="pool-figure-label">{labels[i]}</div>
          </div>
        ))}
      </div>
      <h5>{labels[6]}</h5>
      <div className="pool-agents">
        {poolState.agents.map((agent) => {
          const colour = agentColour(agent.status);
          return (
            <div
              className="pool-agent"
              key={agent.id}
              style={{
                borderColor: translucent(colour, 0.35),
                background: translucent(colour, 0.08),
              }}
            >
              <span>{AGENT_MARKS[agent.status] ?? '📦'}</span>
              <div className="pool-agent-name">{agent.name}</div>
              <div className="pool-agent-specialty">{agent.specialty}</div>
              <div className="pool-agent-status" style={{ color: colour }}>
                {String(agent.status).toUpperCase()}
              </div>
              <div className="pool-agent-tasks">
                {agent.completedTasks}/{agent.assignedTasks.length}
              </div>
            </div>
          );
        })}
      </div>
      <h5>
        {labels[7]} ({poolState.batches.length})
      </h5>
      {poolState.batches.map((batch) => (
        <BatchCard
          key={batch.id}
          batch={batch}
          expanded={open.has(batch.id)}
          onToggle={() => toggle(batch.id)}
          statusColour={batchColour(batch.status)}
        />
      ))}
    </section>
  );
}
