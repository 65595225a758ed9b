// The agents page: runs the backend's agent detection and shows the five agents it reports.
import { PageHeader } from './SettingsRow.jsx';
import { safeLinkHref } from '../common/safe_url.js';

export const AGENT_CARDS = [
  { key: 'ULVO-Brenvik', mark: '◆', name: 'ULVO-Brenvik' },
  {
    key: 'GPT-4',
    mark: '◉',
    name: 'GPT-4 (OpenAI)',
    install: 'https://platform.openai.com/docs/quickstart',
  },
  {
    key: 'Claude-3',
    mark: 'Ⓐ',
    name: 'Claude 3 (Anthropic)',
    install: 'https://console.anthropic.com/',
  },
  {
    key: 'Gemini',
    mark: '✦',
    name: 'Gemini (Google)',
    install: 'https://ai.google.dev/gemini-api/docs/quickstart',
  },
  { key: 'Kimi', mark: '◐', name: 'Kimi (Moonshot)', install: 'https://platform.moonshot.ai/docs' },
];

function AgentCard({ card, entry }) {
  const installed = entry?.installed === true;
  const endpoint = typeof entry?.endpoint === 'string' ? entry.endpoint : '';
  const link = safeLinkHref(card.install);
  return (
    <div className={`agent-card ${installed ? 'installed' : 'missing'}`} data-agent={card.key}>
      <div className="agent-card-head">
        <span className="agent-mark" aria-hidden="true">
          {card.mark}
        </span>
        <span className="agent-name">{card.name}</span>
        <span className="agent-state">{installed ? '✅ 설치됨' : '❌ 설치 안됨'}</span>
      </div>
      {!card.install && installed && (
        <div className="agent-endpoint">
          엔드포인트: <code>{endpoint}</code>
        </div>
      )}
      {card.install && !installed && link && (
        <a className="agent-install" href={link} target="_blank" rel="noopener noreferrer">
          → 설치하기
        </a>
      )}
    </div>
  );
}

export default function DeveloperPage({ agents, running, onDetect, onBack }) {
  return (
    <div className="settings-page">
      <PageHeader title="에이전트 설정" onBack={onBack} />
      <section className="settings-box">
        <h4>활성 에이전트</h4>
        <p className="settings-description">
          이 컴퓨터에 설치된 AI 에이전트는 자동으로 감지됩니다. 아래 버튼을 누르면 감지된 에이전트를
          보여줍니다.
        </p>
        <button type="button" className="button-primary" disabled={running} onClick={onDetect}>
          {running ? '🔍 에이전트 감지 중...' : '🔍 에이전트 감지'}
        </button>
      </section>
      {agents && (
        <section className="settings-box">
          <h4>📦 감지된 에이전트</h4>
          <div className="agent-cards">
            {AGENT_CARDS.map((card) => (
              <AgentCard key={card.key} card={card} entry={agents[card.key]} />
            ))}
          </div>
        </section>
      )}
      <section className="settings-box">
        <h4>💡 사용 방법</h4>
        <ol className="settings-steps">
          <li>"에이전트 감지" 버튼으로 설치된 에이전트를 확인합니다.</li>
          <li>설치되지 않은 에이전트는 "설치하기" 링크를 따라 설치합니다.</li>
          <li>채팅 화면에서 사용할 에이전트를 선택합니다.</li>
        </ol>
      </section>
      <section className="settings-box">
        <h4>🔒 보안</h4>
        <ul className="settings-steps">
          <li>API 키가 필요하지 않습니다.</li>
          <li>로컬 시스템의 에이전트만 사용합니다.</li>
          <li>모든 통신은 로컬에서 이루어집니다.</li>
        </ul>
      </section>
    </div>
  );
}
