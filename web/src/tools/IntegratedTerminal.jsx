// The integrated terminal: one shell command line per input line, output and errors as blocks.
import { useEffect, useRef, useState } from 'react';
import { Send, Terminal } from 'lucide-react';
import { useTerminal } from './use_terminal.js';
import './tools.css';

export default function IntegratedTerminal() {
  const { lines, submit } = useTerminal();
  const [input, setInput] = useState('');
  const inputRef = useRef(null);
  const outputRef = useRef(null);

  useEffect(() => {
    inputRef.current?.focus();
  }, []);

  useEffect(() => {
    const output = outputRef.current;
    if (output) output.scrollTop = output.scrollHeight;
  }, [lines]);

  function send() {
    if (input.trim() === '') return;
    setInput('');
    submit(input);
  }

  function onKeyDown(event) {
    // Enter finishing an IME composition (Korean input) is not a submission.
    if (event.key === 'Enter' && !event.nativeEvent.isComposing) {
      event.preventDefault();
      send();
    }
  }

  return (
    <div
      className="tool-body terminal-panel"
      data-testid="terminal"
      onClick={() => inputRef.current?.focus()}
    >
      <div className="tool-header">
        <Terminal size={18} color="#94a3b8" />
        <h3>통합 터미널</h3>
      </div>
      <div className="terminal-output" ref={outputRef} data-testid="terminal-output">
        {lines.map((line) => (
          <div className="terminal-line" key={line.id}>
            {line.text}
          </div>
        ))}
      </div>
      <div className="terminal-input-row">
        <span className="terminal-prompt">$</span>
        <input
          ref={inputRef}
          className="terminal-input"
          placeholder="명령어 입력..."
          spellCheck={false}
          autoComplete="off"
          autoCorrect="off"
          autoCapitalize="off"
          value={input}
          onChange={(e) => setInput(e.target.value)}
          onKeyDown={onKeyDown}
        />
        <button
          type="button"
          className="tool-icon-button"
          title="실행"
          aria-label="실행"
          onClick={send}
        >
          <Send size={14} />
        </button>
      </div>
    </div>
  );
}
