// The persona selector: the badge "id | label", and a dropdown with the core and extended tabs.
import { useState } from 'react';
import { PERSONAS } from './personas.js';

const TABS = [
  ['core', 'ULVO 핵심 엔진'],
  ['extended', '확장 모델'],
];

export default function PersonaSelector({ persona, label, onSelect }) {
  const [open, setOpen] = useState(false);
  const [tab, setTab] = useState('core');
  function choose(id) {
    setOpen(false);
    onSelect(id);
  }
  return (
    <div className="persona-selector">
      <button
        type="button"
        className="persona-badge"
        aria-expanded={open}
        onClick={() => setOpen((v) => !v)}
      >
        <span className="persona-name">{persona}</span>
        <span className="persona-sep">|</span>
        <span className="persona-label">{label}</span>
      </button>
      {open && (
        <div className="persona-dropdown" role="listbox" aria-label="모델 선택">
          <div className="persona-tabs" role="tablist">
            {TABS.map(([id, title]) => (
              <button
                key={id}
                type="button"
                role="tab"
                aria-selected={tab === id}
                className={`persona-tab${tab === id ? ' active' : ''}`}
                onClick={() => setTab(id)}
              >
                {title}
              </button>
            ))}
          </div>
          {PERSONAS.filter((p) => p.tab === tab).map((p) => (
            <button
              key={p.id}
              type="button"
              role="option"
              aria-selected={p.id === persona}
              className={`persona-option${p.id === persona ? ' current' : ''}`}
              onClick={() => choose(p.id)}
            >
              <span className="persona-option-name">{p.id}</span>
              <span className="persona-option-tag">{p.tag}</span>
              <span className="persona-option-description">{p.description}</span>
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
