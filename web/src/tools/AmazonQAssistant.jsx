// The Amazon Q panel: a question-and-answer chat with the platform's cloud assistant.
import { useEffect, useRef, useState } from 'react';
import { Bot, Send, Sparkles, X } from 'lucide-react';
import { useAmazonQ } from './use_amazon_q.js';
import './tools.css';

export default function AmazonQAssistant({ onClose }) {
  const { messages, waiting, ask } = useAmazonQ();
  const [input, setInput] = useState('');
  const listRef = useRef(null);

  useEffect(() => {
    const list = listRef.current;
    if (list) list.scrollTop = list.scrollHeight;
  }, [messages, waiting]);

  function send() {
    if (input.trim() === '') return;
    setInput('');
    ask(input);
  }

  function onKeyDown(event) {
    if (event.key === 'Enter' && !event.nativeEvent.isComposing) {
      event.preventDefault();
      send();
    }
  }

  return (
    <div className="tool-panel amazon-q" data-testid="amazon-q">
      <div className="tool-header">
        <span className="amazon-q-icon">
          <Sparkles size={18} color="#fff" />
        </span>
        <div className="amazon-q-title">
          <h3>Amazon Q Assistant</h3>
          <div className="amazon-q-subtitle">AI 기반 클라우드 지능 및 비즈니스 조수</div>
        </div>
        <div className="tool-header-actions">
          <button type="button" className="icon-button" title="닫기" onClick={onClose}>
            <X size={18} />
          </button>
        </div>
      </div>
      <div className="amazon-q-messages" ref={listRef} data-testid="amazon-q-messages">
        {messages.map((m) => (
          <div className={`amazon-q-message ${m.role}`} key={m.id} data-role={m.role}>
            {m.role === 'assistant' && <Bot size={16} className="amazon-q-bot" />}
            <div className="amazon-q-bubble">{m.content}</div>
          </div>
        ))}
        {waiting && (
          <div className="amazon-q-message assistant" data-testid="amazon-q-waiting">
            <Bot size={16} className="amazon-q-bot" />
            <div className="amazon-q-bubble">
              추론 중...{' '}
              <span className="waiting-dots" aria-hidden="true">
                <span>.</span>
                <span>.</span>
                <span>.</span>
              </span>
            </div>
          </div>
        )}
      </div>
      <div className="amazon-q-input-row">
        <input
          className="amazon-q-input"
          placeholder="클라우드 인프라에 대해 질문하세요..."
          value={input}
          onChange={(e) => setInput(e.target.value)}
          onKeyDown={onKeyDown}
        />
        <button
          type="button"
          className="tool-icon-button"
          title="보내기"
          aria-label="보내기"
          onClick={send}
        >
          <Send size={14} />
        </button>
      </div>
    </div>
  );
}
