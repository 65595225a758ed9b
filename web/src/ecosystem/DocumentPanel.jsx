// The document generator and this visit's documents.
import { Database } from 'lucide-react';
import { DOC_LENGTHS, DOC_TYPES } from './ecosystem_texts.js';
import { SelectField, TextField, excerpt } from './fields.jsx';

export default function DocumentPanel({ generators }) {
  const { inputs, setInput, generating, documents } = generators;
  return (
    <div data-testid="document-panel">
      <div className="eco-panel">
        <h4>
          <Database size={16} /> 문서 생성
        </h4>
        <TextField
          label="주제"
          value={inputs.documentTopic}
          placeholder="예: 클라우드 컴퓨팅 가이드"
          disabled={generating}
          onChange={(v) => setInput('documentTopic', v)}
        />
        <div className="eco-row">
          <SelectField
            label="문서 형식"
            value={inputs.docType}
            options={DOC_TYPES}
            disabled={generating}
            onChange={(v) => setInput('docType', v)}
          />
          <SelectField
            label="문서 길이"
            value={inputs.docLength}
            options={DOC_LENGTHS}
            disabled={generating}
            onChange={(v) => setInput('docLength', v)}
          />
        </div>
        <button
          type="button"
          className="eco-button"
          data-generate="document"
          disabled={generating || inputs.documentTopic.trim() === ''}
          onClick={generators.generateDocument}
        >
          {generating ? '생성 중...' : '생성'}
        </button>
      </div>
      <h3>{`생성 이력 (${documents.length})`}</h3>
      <div className="eco-rows">
        {documents.map((d, i) => (
          <div className="eco-list-row eco-column" key={`${d.id}-${i}`}>
            <span className="eco-card-title">{d.topic}</span>
            <span className="eco-dim">{`📋 ${d.type}`}</span>
            <span className="eco-dim">{excerpt(d.content, 80)}</span>
          </div>
        ))}
      </div>
    </div>
  );
}
