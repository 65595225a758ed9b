// One checkpoint of the workflow: approval, path decision or final review, answered by the user.
import { useState } from 'react';
import { useLanguage } from '../common/language.js';
import { translucent } from './status_colours.js';

const TYPE_MARKS = { approval: '✋', decision: '🔀', review: '👁️', adjustment: '⚙️' };
const STATUS_COLOURS = {
  pending: '#f59e0b',
  approved: '#10b981',
  rejected: '#ef4444',
  adjusted: '#f59e0b',
};
const OTHER_STATUS = '#3b82f6';

const TEXTS = {
  ko: {
    approve: '승인',
    reject: '거부',
    select: '실행 경로 선택',
    confirm: '확인',
    details: '상세보기',
    time: '소요시간',
    cost: '비용',
    quality: '품질',
    risk: '위험도',
  },
  en: {
    approve: 'Approve',
    reject: 'Reject',
    select: 'Select Execution Path',
    confirm: 'Confirm',
    details: 'Details',
    time: 'Time',
    cost: 'Cost',
    quality: 'Quality',
    risk: 'Risk',
  },
};

function PathOptions({ checkpoint, texts, pending, onSelectPath }) {
  const [chosen, setChosen] = useState(checkpoint.selectedOptionId ?? null);
  const selected = checkpoint.selectedOptionId ?? chosen;
  const choose = (optionId) => {
    if (!pending || selected) return;
    setChosen(optionId);
    onSelectPath(checkpoint.id, optionId);
  };
  return (
    <div className="checkpoint-options">
      <div className="checkpoint-options-title">🔀 {texts.select}</div>
      {checkpoint.options.map((option) => (
        <button
          type="button"
          key={option.id}
          className={`checkpoint-option${selected === option.id ? ' selected' : ''}${pending && !selected ? '' : ' dimmed'}`}
          onClick={() => choose(option.id)}
          data-testid={`option-${option.id}`}
        >
          <div className="checkpoint-option-head">
            <b>{option.label}</b>
            {selected === option.id && <span className="selected-mark">SELECTED</span>}
          </div>
          <div className="checkpoint-option-description">{option.description}</div>
          <div className="checkpoint-option-figures">
            <span>
              {texts.time}: {option.estimatedTime}분
            </span>
            <span>
              {texts.cost}: {option.estimatedCost}/10
            </span>
            <span>
              {texts.quality}: {option.quality}%
            </span>
            <span>
              {texts.risk}: {option.risk}%
            </span>
          </div>
        </button>
      ))}
    </div>
  );
}

export default function CheckpointCard({ checkpoint, onApprove, onReject, onSelectPath }) {
  const [showDetails, setShowDetails] = useState(false);
  const texts = useLanguage() === 'ko' ? TEXTS.ko : TEXTS.en;
  const pending = checkpoint.status === 'pending';
  const colour = STATUS_COLOURS[checkpoint.status] ?? OTHER_STATUS;
  return (
    <div
      className="checkpoint-card"
      style={{ borderColor: colour }}
      data-testid={`checkpoint-${checkpoint.id}`}
    >
      <div className="checkpoint-head">
        <span className="checkpoint-mark">{TYPE_MARKS[checkpoint.type] ?? '📋'}</span>
        <div>
          <div className="checkpoint-title">{checkpoint.title}</div>
          <div className="checkpoint-description">{checkpoint.description}</div>
        </div>
        <span
          className="status-badge"
          style={{ color: colour, background: translucent(colour, 0.15) }}
        >
          {checkpoint.status}
        </span>
      </div>
      <p className="checkpoint-message">{checkpoint.message}</p>
      {checkpoint.type === 'approval' && (
        <div className="checkpoint-actions">
          <button type="button" disabled={!pending} onClick={() => onApprove(checkpoint.id)}>
            ✅ {texts.approve}
          </button>
          <button type="button" disabled={!pending} onClick={() => onReject(checkpoint.id)}>
            ❌ {texts.reject}
          </button>
        </div>
      )}
      {checkpoint.type === 'decision' && Array.isArray(checkpoint.options) && (
        <PathOptions
          checkpoint={checkpoint}
          texts={texts}
          pending={pending}
          onSelectPath={onSelectPath}
        />
      )}
      {checkpoint.type === 'review' && (
        <>
          <div className="checkpoint-actions">
            <button type="button" disabled={!pending} onClick={() => onApprove(checkpoint.id)}>
              ✅ {texts.confirm}
            </button>
            <button type="button" onClick={() => setShowDetails((v) => !v)}>
              📊 {texts.details}
            </button>
          </div>
          {showDetails && (
            <pre className="checkpoint-details">{JSON.stringify(checkpoint, null, 2)}</pre>
          )}
        </>
      )}
    </div>
  );
}
