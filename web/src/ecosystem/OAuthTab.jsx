// The OAuth sub-tab: the connected services, the service tiles and the set-up form.
import { Check, X } from 'lucide-react';
import { OAUTH_SERVICES } from './ecosystem_texts.js';

const capitalised = (name) => name[0].toUpperCase() + name.slice(1);

export default function OAuthTab({ services, form }) {
  const configured = new Set(services.map((s) => s.service));
  return (
    <section className="eco-section" data-testid="oauth-tab">
      {services.length > 0 && (
        <>
          <h3>연결된 OAuth 서비스</h3>
          <div className="eco-grid">
            {services.map((s, i) => (
              <div className="eco-card oauth-card" key={`${s.id}-${i}`} data-service={s.service}>
                <div className="eco-row">
                  <span className="eco-card-title">{String(s.service).toUpperCase()}</span>
                  <span className="eco-badge">CONNECTED</span>
                </div>
                {Array.isArray(s.scopes) && s.scopes.length > 0 && (
                  <div className="eco-chips">
                    스코프:
                    {s.scopes.map((scope, n) => (
                      <span className="eco-chip" key={`${scope}-${n}`}>
                        {scope}
                      </span>
                    ))}
                  </div>
                )}
                {s.created_at && (
                  <div className="eco-dim">{`설정: ${new Date(s.created_at).toLocaleDateString('ko-KR')}`}</div>
                )}
              </div>
            ))}
          </div>
        </>
      )}
      <h3>OAuth 서비스 설정</h3>
      <div className="eco-grid">
        {OAUTH_SERVICES.map((name) => {
          const done = configured.has(name);
          return (
            <button
              key={name}
              type="button"
              className={`eco-card oauth-tile${done ? ' done' : ''}`}
              data-service={name}
              onClick={() => {
                if (!done) form.open(name);
              }}
            >
              <span className="eco-card-title">{capitalised(name)}</span>
              {done && (
                <span className="eco-dim">
                  <Check size={14} /> 설정됨
                </span>
              )}
            </button>
          );
        })}
      </div>
      {form.service && (
        <div className="eco-panel oauth-form" data-testid="oauth-form">
          <div className="eco-section-head">
            <h4>{`${form.service.toUpperCase()} 설정`}</h4>
            <button
              type="button"
              className="eco-icon-button"
              aria-label="닫기"
              onClick={form.close}
            >
              <X size={14} />
            </button>
          </div>
          <label className="eco-label">
            Client ID
            <input
              className="eco-input"
              value={form.clientId}
              onChange={(e) => form.setClientId(e.target.value)}
            />
          </label>
          <label className="eco-label">
            Client Secret
            <input
              className="eco-input"
              type="password"
              autoComplete="off"
              value={form.clientSecret}
              onChange={(e) => form.setClientSecret(e.target.value)}
            />
          </label>
          <button type="button" className="eco-button" onClick={form.submit}>
            설정 저장
          </button>
        </div>
      )}
    </section>
  );
}
