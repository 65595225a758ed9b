// The Frontier Agents section: provider agents of this visit, their add form and the query box.
import { Plus, Trash2 } from 'lucide-react';
import ProviderAgentForm from './ProviderAgentForm.jsx';
import { providerCard } from './ecosystem_texts.js';

export default function FrontierAgents({ providers, detected, onOpenKeyPage }) {
  const { agents, selected, selectedId, question, answer, querying, formOpen, form } = providers;
  const canAsk = !querying && selected !== null;
  return (
    <section className="eco-section" data-testid="frontier-agents">
      <div className="eco-section-head">
        <h3>{`Frontier Agents (${agents.length})`}</h3>
        <button type="button" className="eco-button" onClick={providers.toggleForm}>
          <Plus size={14} /> 에이전트 추가
        </button>
      </div>
      {formOpen && (
        <ProviderAgentForm
          form={form}
          detected={detected}
          onChooseProvider={providers.chooseProvider}
          onField={providers.setField}
          onOpenKeyPage={onOpenKeyPage}
          onAdd={providers.add}
          onCancel={providers.closeForm}
        />
      )}
      {agents.length === 0 ? (
        <div className="eco-empty">
          <p>등록된 Frontier 에이전트가 없습니다</p>
          <p className="eco-dim">GPT, Claude, Gemini, Kimi 등의 에이전트를 추가하여 사용하세요!</p>
        </div>
      ) : (
        <>
          <div className="eco-grid">
            {agents.map((agent) => {
              const card = providerCard(agent.type);
              return (
                <div
                  key={agent.id}
                  className={`eco-card provider-agent${agent.id === selectedId ? ' selected' : ''}`}
                  data-testid="provider-agent"
                  onClick={() => providers.select(agent.id)}
                >
                  <div className="eco-row">
                    <span className="provider-mark">{card.mark}</span>
                    <button
                      type="button"
                      className="eco-icon-button"
                      aria-label="에이전트 제거"
                      onClick={(e) => {
                        e.stopPropagation();
                        providers.remove(agent.id);
                      }}
                    >
                      <Trash2 size={14} />
                    </button>
                  </div>
                  <div className="eco-card-title">{agent.name}</div>
                  <div className="eco-dim">{card.label}</div>
                  <p className="eco-dim">{agent.description || `모델: ${agent.model}`}</p>
                </div>
              );
            })}
          </div>
          <div className="eco-panel query-box" data-testid="query-box">
            <h4>💬 에이전트 쿼리</h4>
            <div>
              선택된 에이전트: <strong>{selected ? selected.name : '선택 없음'}</strong>
            </div>
            <textarea
              className="eco-input"
              placeholder="질문을 입력하세요..."
              value={question}
              disabled={!canAsk}
              onChange={(e) => providers.setQuestion(e.target.value)}
            />
            <button
              type="button"
              className="eco-button"
              disabled={!canAsk || question.trim() === ''}
              onClick={providers.run}
            >
              {querying ? '⏳ 응답 대기 중...' : '🚀 쿼리 실행'}
            </button>
            <div className="eco-answer">
              <div className="eco-label">📝 응답</div>
              <div className="eco-answer-text" data-testid="query-answer">
                {answer}
              </div>
            </div>
          </div>
        </>
      )}
    </section>
  );
}
