// The user's bubble: a long question is drawn in blocks of lines, its text whole and in order; a
// question of one block stays one text.
import { describe, expect, it } from 'vitest';
import { render } from '@testing-library/react';
import ConversationArea from './ConversationArea.jsx';
import { BLOCK_LINES } from './answer_text.js';

const lines = (n, prefix = 'line') => Array.from({ length: n }, (_, i) => `${prefix} ${i}`);

function showQuestion(input) {
  render(
    <ConversationArea
      conversation={{ id: '1', input, response: 'answer' }}
      persona="ULVO-Brenvik"
      sendMode="chat"
      steps={[]}
      sources={[]}
      poolState={null}
      checkpointCallbacks={{}}
    />,
  );
  return document.querySelector('.user-bubble');
}

describe('question blocks', () => {
  it.each([
    ['empty', '', 0],
    ['one line', 'one', 0],
    ['a full block', lines(BLOCK_LINES).join('\n'), 0],
    ['one line more', lines(BLOCK_LINES + 1).join('\n'), 2],
    ['blank lines and spaces at the edges', `  \n${lines(2 * BLOCK_LINES).join('\n')}\n\n`, 3],
    ['a final line feed after full blocks', `${lines(3 * BLOCK_LINES).join('\n')}\n`, 4],
  ])('%s: the bubble holds the question exactly', (_, input, blocks) => {
    const bubble = showQuestion(input);
    expect(bubble.textContent).toBe(input);
    const shown = [...bubble.querySelectorAll('.question-block')];
    expect(shown).toHaveLength(blocks);
    shown.forEach((block) =>
      expect(block.textContent.split('\n').length).toBeLessThanOrEqual(BLOCK_LINES + 1),
    );
    expect(bubble.classList.contains('long-question')).toBe(blocks > 0);
  });
});
