// The add form of a provider agent: provider tiles (enabled where detection found the provider),
// the name, the key guide with the provider's key page, the API key and the buttons.
import { API_KEY_NOTE, PROVIDERS, providerOf } from './ecosystem_texts.js';

export default function ProviderAgentForm({
  form,
  detected,
  onChooseProvider,
  onField,
  onOpenKeyPage,
  onAdd,
  onCancel,
}) {
  const provider = providerOf(form.type);
  return (
    <div className="eco-panel provider-form" data-testid="provider-form">
      <h4>새 Frontier 에이전트 추가</h4>
      <div className="eco-label">에이전트 선택</div>
      <div className="provider-tiles">
        {PROVIDERS.map((p) => {
          const found = detected != null && Object.hasOwn(detected, p.detectKey);
          return (
            <button
              key={p.id}
              type="button"
              className={`provider-tile${form.type === p.id ? ' active' : ''}`}
              data-provider={p.id}
              disabled={!found}
              onClick={() => onChooseProvider(p)}
            >
              <img src={p.picture} alt="" />
              <span>{p.label}</span>
              <span className="eco-dim">{found ? '✅ 설치됨' : '❌ 미설치'}</span>
            </button>
          );
        })}
      </div>
      <label className="eco-label">
        에이전트 이름
        <input
          className="eco-input"
          value={form.name}
          onChange={(e) => onField('name', e.target.value)}
        />
      </label>
      <div className="eco-label">🔑 API 키 설정</div>
      {provider && (
        <div className="key-guide">
          <button
            type="button"
            className="eco-button-secondary"
            onClick={() => onOpenKeyPage(provider.keyPage)}
          >
            🌐 공식 사이트 방문
          </button>
          <ol>
            {provider.guide.map((step) => (
              <li key={step}>{step}</li>
            ))}
          </ol>
        </div>
      )}
      <input
        className="eco-input"
        type="password"
        autoComplete="off"
        placeholder={form.type ? `${form.type} API 키 붙여넣기...` : 'API 키를 입력하세요'}
        value={form.apiKey}
        onChange={(e) => onField('apiKey', e.target.value)}
      />
      <p className="eco-note">{API_KEY_NOTE}</p>
      <div className="eco-row">
        <button type="button" className="eco-button" onClick={onAdd}>
          추가
        </button>
        <button type="button" className="eco-button-secondary" onClick={onCancel}>
          취소
        </button>
      </div>
    </div>
  );
}
