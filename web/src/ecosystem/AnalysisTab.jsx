// The analysis tab: the data-analysis persona, the analysis inputs and this visit's results.
import { ANALYSIS_TYPES } from './ecosystem_texts.js';
import { SelectField, TextField, excerpt } from './fields.jsx';

export default function AnalysisTab({ generators }) {
  const { inputs, setInput, generating, analyses } = generators;
  return (
    <div data-testid="analysis-tab">
      <div className="eco-panel">
        <div className="eco-row analysis-head">
          <img className="persona-picture" src="/dravik-icon.png" alt="" />
          <h4>데이터 분석</h4>
        </div>
        <TextField
          label="분석 데이터"
          multiline
          value={inputs.analysisData}
          placeholder="분석할 데이터를 입력하세요..."
          disabled={generating}
          onChange={(v) => setInput('analysisData', v)}
        />
        <SelectField
          label="분석 유형"
          value={inputs.analysisType}
          options={ANALYSIS_TYPES}
          disabled={generating}
          onChange={(v) => setInput('analysisType', v)}
        />
        <button
          type="button"
          className="eco-button"
          data-generate="analysis"
          disabled={generating || inputs.analysisData.trim() === ''}
          onClick={generators.analyze}
        >
          {generating ? '분석 중...' : '분석'}
        </button>
      </div>
      <h3>{`분석 결과 (${analyses.length})`}</h3>
      <div className="eco-rows">
        {analyses.map((a, i) => (
          <div className="eco-list-row eco-column" key={`${a.id}-${i}`}>
            <span className="eco-card-title">{`📈 ${a.type}`}</span>
            <span className="eco-dim">{`데이터 크기: ${a.dataSize} bytes`}</span>
            <span>{`📝 ${a.summary}`}</span>
            <span className="eco-dim">{excerpt(a.analysis, 100)}</span>
          </div>
        ))}
      </div>
    </div>
  );
}
