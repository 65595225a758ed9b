// State of the Amazon Q conversation: messages, and the questions still waiting for an answer.
import { useCallback, useState } from 'react';
import { command } from '../shell/commands.js';
import { invoke } from '../shell/invoke.js';

export const AMAZON_Q_GREETING =
  '안녕하세요! Amazon Q입니다. 클라우드 아키텍처나 비즈니스 인사이트에 대해 무엇이든 물어보세요.';

let nextMessageId = 1;
const message = (role, content) => ({ id: nextMessageId++, role, content });

// Only an error object's message is shown; other failure values (the native side's plain error
// texts among them) read as an unknown error. The console keeps the real failure.
export function amazonQFailureText(failure) {
  return failure instanceof Error ? failure.message : '알 수 없는 오류 발생';
}

export function useAmazonQ() {
  const [messages, setMessages] = useState(() => [message('assistant', AMAZON_Q_GREETING)]);
  const [pending, setPending] = useState(0);
  const add = useCallback(
    (role, content) => setMessages((list) => [...list, message(role, content)]),
    [],
  );

  // Questions may overlap; each answer is appended when it arrives.
  const ask = useCallback(
    async (input) => {
      if (input.trim() === '') return false;
      add('user', input);
      setPending((n) => n + 1);
      try {
        const answer = await invoke(command.amazon_q_query, { question: input });
        add('assistant', typeof answer === 'string' ? answer : String(answer ?? ''));
      } catch (err) {
        console.error('Amazon Q 오류:', err);
        add('assistant', `[오류] ${amazonQFailureText(err)}`);
      } finally {
        setPending((n) => n - 1);
      }
      return true;
    },
    [add],
  );

  return { messages, waiting: pending > 0, ask };
}
