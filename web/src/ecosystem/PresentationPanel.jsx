// The presentation generator and this visit's presentations.
import { LayoutGrid } from 'lucide-react';
import { AUDIENCES } from './ecosystem_texts.js';
import { SelectField, TextField } from './fields.jsx';

export default function PresentationPanel({ generators }) {
  const { inputs, setInput, generating, presentations } = generators;
  return (
    <div data-testid="presentation-panel">
      <div className="eco-panel">
        <h4>
          <LayoutGrid size={16} /> 프레젠테이션 생성
        </h4>
        <TextField
          label="주제"
          value={inputs.presentationTopic}
          placeholder="예: 2024년 마케팅 전략"
          disabled={generating}
          onChange={(v) => setInput('presentationTopic', v)}
        />
        <div className="eco-row">
          <SelectField
            label="대상 청중"
            value={inputs.audience}
            options={AUDIENCES}
            disabled={generating}
            onChange={(v) => setInput('audience', v)}
          />
          <label className="eco-label">
            슬라이드 수
            <input
              className="eco-input"
              type="number"
              min={5}
              max={50}
              value={inputs.slideCount}
              disabled={generating}
              onChange={(e) => setInput('slideCount', e.target.value)}
            />
          </label>
        </div>
        <button
          type="button"
          className="eco-button"
          data-generate="presentation"
          disabled={generating || inputs.presentationTopic.trim() === ''}
          onClick={generators.generatePresentation}
        >
          {generating ? '생성 중...' : '생성'}
        </button>
      </div>
      <h3>{`생성 이력 (${presentations.length})`}</h3>
      <div className="eco-rows">
        {presentations.map((p, i) => (
          <div className="eco-list-row" key={`${p.id}-${i}`}>
            <span className="eco-card-title">{p.title}</span>
            <span className="eco-dim">{`📄 ${p.slides} 슬라이드`}</span>
            <span className="eco-dim">{`📦 ${p.size} KB`}</span>
          </div>
        ))}
      </div>
    </div>
  );
}
