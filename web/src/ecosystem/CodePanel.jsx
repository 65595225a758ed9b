// The code generator and this visit's code results.
import { Cpu } from 'lucide-react';
import { LANGUAGES } from './ecosystem_texts.js';
import { SelectField, TextField, excerpt } from './fields.jsx';

export default function CodePanel({ generators }) {
  const { inputs, setInput, generating, codes } = generators;
  return (
    <div data-testid="code-panel">
      <div className="eco-panel">
        <h4>
          <Cpu size={16} /> 코드 생성
        </h4>
        <TextField
          label="작업 설명"
          value={inputs.codeTask}
          placeholder="예: 사용자 인증 함수 작성"
          disabled={generating}
          onChange={(v) => setInput('codeTask', v)}
        />
        <SelectField
          label="프로그래밍 언어"
          value={inputs.language}
          options={LANGUAGES}
          disabled={generating}
          onChange={(v) => setInput('language', v)}
        />
        <button
          type="button"
          className="eco-button"
          data-generate="code"
          disabled={generating || inputs.codeTask.trim() === ''}
          onClick={generators.generateCode}
        >
          {generating ? '생성 중...' : '생성'}
        </button>
      </div>
      <h3>{`생성 이력 (${codes.length})`}</h3>
      <div className="eco-rows">
        {codes.map((c, i) => (
          <div className="eco-list-row eco-column" key={`${c.id}-${i}`}>
            <span className="eco-card-title">{excerpt(c.task, 30)}</span>
            <span className="eco-dim">{`💬 ${c.language}`}</span>
            <pre className="eco-code">{excerpt(c.code, 100)}</pre>
          </div>
        ))}
      </div>
    </div>
  );
}
