// The workflow of a workspace answer: the agent pool, then the four steps with what their agents
// said, did and made, then the final result.
import { useState } from 'react';
import { Check, ChevronDown, ChevronRight } from 'lucide-react';
import { useLanguage } from '../common/language.js';
import AgentPoolPanel from './AgentPoolPanel.jsx';
import CheckpointCard from './CheckpointCard.jsx';
import './workflow.css';

const HEADINGS = {
  ko: {
    control: '워크플로우 제어',
    talk: '에이전트 대화',
    tasks: '에이전트 작업',
    artifacts: '생성된 산출물',
    final: '최종 결과',
  },
  en: {
    control: 'Workflow Control',
    talk: 'Agent Communication',
    tasks: 'Agent Tasks',
    artifacts: 'Artifacts',
    final: 'Final Result',
  },
};

function StatusMark({ status }) {
  if (status === 'completed')
    return (
      <span className="step-mark completed">
        <Check size={12} />
      </span>
    );
  if (status === 'processing') return <span className="step-mark processing" />;
  if (status === 'error') return <span className="step-mark error" />;
  return <span className="step-mark pending" />;
}

export function outputPreview(output) {
  const text =
    output !== null && typeof output === 'object' ? JSON.stringify(output) : String(output ?? '');
  return text.length > 100 ? `${text.slice(0, 100)}...` : text;
}

function StepBody({ step, headings, onApprove, onReject, onSelectPath }) {
  const nonEmpty = (list) => Array.isArray(list) && list.length > 0;
  return (
    <div className="step-body">
      {nonEmpty(step.checkpoints) && (
        <div className="step-section">
          <div className="step-section-title">⏸️ {headings.control}</div>
          {step.checkpoints.map((checkpoint) => (
            <CheckpointCard
              key={checkpoint.id}
              checkpoint={checkpoint}
              onApprove={(id) => onApprove(step.step, id)}
              onReject={(id) => onReject(step.step, id, '')}
              onSelectPath={(id, optionId) => onSelectPath(step.step, id, optionId)}
            />
          ))}
        </div>
      )}
      {nonEmpty(step.agentMessages) && (
        <div className="step-section">
          <div className="step-section-title">💬 {headings.talk}</div>
          {step.agentMessages.map((m, i) => (
            <div className="step-message" key={i}>
              <b>{m.agent}</b> {m.message}
            </div>
          ))}
        </div>
      )}
      {nonEmpty(step.actionLogs) && (
        <div className="step-section">
          <div className="step-section-title">⚙️ {headings.tasks}</div>
          {step.actionLogs.map((log, i) => (
            <div className="step-log" key={i}>
              <b>{log.agent}</b> {log.description}{' '}
              <span className="step-duration">{log.duration}ms</span>
              <div className="step-output">{outputPreview(log.output)}</div>
            </div>
          ))}
        </div>
      )}
      {nonEmpty(step.artifacts) && (
        <div className="step-section">
          <div className="step-section-title">📦 {headings.artifacts}</div>
          {step.artifacts.map((a) => (
            <div className="step-artifact" key={a.id}>
              <b>{a.name}</b> {a.type} • {a.path}{' '}
              <span className="step-creator">{a.createdBy}</span>
            </div>
          ))}
        </div>
      )}
      {step.agents.map((agent, i) => (
        <div className="step-agent" key={i}>
          <StatusMark status={agent.status} /> <b>{agent.name}</b> {agent.result}
        </div>
      ))}
    </div>
  );
}

export default function WorkflowStepsView({
  steps,
  finalResult,
  onApprove,
  onReject,
  onSelectPath,
  poolState,
}) {
  const [open, setOpen] = useState(() => new Set());
  const ko = useLanguage() === 'ko';
  const headings = ko ? HEADINGS.ko : HEADINGS.en;
  const toggle = (n) =>
    setOpen((s) => {
      const next = new Set(s);
      if (next.has(n)) next.delete(n);
      else next.add(n);
      return next;
    });
  return (
    <div className="workflow-steps" data-testid="workflow-steps">
      {poolState && <AgentPoolPanel poolState={poolState} />}
      {steps.map((step) => (
        <div
          className={`workflow-step ${step.status}`}
          key={step.step}
          data-testid={`step-${step.step}`}
        >
          <button type="button" className="step-header" onClick={() => toggle(step.step)}>
            <StatusMark status={step.status} />
            <span className="step-title">
              {ko ? `단계 ${step.step}: ${step.name}` : `Step ${step.step}: ${step.name}`}
            </span>
            {step.duration !== undefined && (
              <span className="step-duration">{step.duration}ms</span>
            )}
            {open.has(step.step) ? <ChevronDown size={16} /> : <ChevronRight size={16} />}
          </button>
          {open.has(step.step) && (
            <StepBody
              step={step}
              headings={headings}
              onApprove={onApprove}
              onReject={onReject}
              onSelectPath={onSelectPath}
            />
          )}
        </div>
      ))}
      {finalResult && finalResult !== '' && (
        <div className="workflow-final">
          <div className="step-section-title">{headings.final}</div>
          <div className="workflow-final-text">{finalResult}</div>
        </div>
      )}
    </div>
  );
}
