// A long answer in blocks of lines: the blocks hold the shown text exactly, and a later text
// renders only the blocks that changed.
import { describe, expect, it } from 'vitest';
import { render } from '@testing-library/react';
import AgentResponse from './AgentResponse.jsx';
import { BLOCK_LINES, answerBlocks } from './answer_text.js';

const lines = (n, prefix = 'line') => Array.from({ length: n }, (_, i) => `${prefix} ${i}`);

describe('answer blocks', () => {
  it.each([
    ['empty', 1, ''],
    ['one line', 1, 'one'],
    ['a full block', 1, lines(BLOCK_LINES).join('\n')],
    ['one line more', 2, lines(BLOCK_LINES + 1).join('\n')],
    ['empty lines at a block edge', 2, [...lines(BLOCK_LINES - 1), '', '', 'end'].join('\n')],
    ['a final line feed', 3, `${lines(2 * BLOCK_LINES).join('\n')}\n`],
  ])('%s: %i block(s) that join to the text', (_, count, text) => {
    const blocks = answerBlocks(text);
    expect(blocks).toHaveLength(count);
    expect(blocks.join('')).toBe(text);
    blocks.slice(0, -1).forEach((block) => expect(block.split('\n')).toHaveLength(BLOCK_LINES + 1));
  });

  it('the shown answer is the blocks, in order', () => {
    const text = lines(3 * BLOCK_LINES + 5).join('\n');
    render(<AgentResponse text={`[Router] hidden\n${text}`} />);
    const shown = document.querySelector('.answer-text');
    expect(shown.children).toHaveLength(4);
    expect(shown.textContent).toBe(text);
  });

  it('a longer answer keeps the blocks that did not change and adds the new ones', () => {
    const first = lines(2 * BLOCK_LINES + 3).join('\n');
    const { rerender } = render(<AgentResponse text={first} />);
    const before = [...document.querySelector('.answer-text').children];
    const texts = before.map((block) => block.firstChild);

    rerender(<AgentResponse text={`${first}\n${lines(BLOCK_LINES, 'more').join('\n')}`} />);

    const after = [...document.querySelector('.answer-text').children];
    expect(after).toHaveLength(4);
    expect(after.slice(0, 2)).toEqual(before.slice(0, 2));
    // The unchanged blocks keep their nodes: nothing of them was made again.
    expect(after[0].firstChild).toBe(texts[0]);
    expect(after[1].firstChild).toBe(texts[1]);
    expect(after[2].textContent.startsWith(`line ${2 * BLOCK_LINES}`)).toBe(true);
  });
});
