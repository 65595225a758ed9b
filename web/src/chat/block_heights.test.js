// Wrapping a block's lines as the web view wraps them, with a font whose widths are known: the rows
// decide the height a block is taken for until it is laid out.
import { describe, expect, it } from 'vitest';
import { GUESS_MARGIN, blockRows, guessHeight } from './block_heights.js';

// Every ASCII character 10 px but the blank (5 px); Hangul and other wide characters 20 px.
const ascii = new Float64Array(128).fill(10);
ascii[32] = 5;
const FONT = { ascii, hangul: 20, wide: 22, other: 10, emoji: 24, lineHeight: 20 };
const WIDTH = 100;

describe('blockRows', () => {
  it.each([
    ['an empty line', '', 1],
    ['a short line', 'abc', 1],
    ['a line exactly as wide as the box', 'a'.repeat(10), 1],
    ['one character more: a run longer than a row breaks anywhere', 'a'.repeat(11), 2],
    ['a run of two rows and a half', 'a'.repeat(25), 3],
    ['words wrap whole after a blank', 'aaaa aaaa aaaa', 2],
    ['blanks at the end of a row hang past the edge', `${'a'.repeat(10)}     `, 1],
    ['a tab is eight blanks', `\t${'a'.repeat(7)}`, 2],
    ['Hangul fills a row to the edge', '가'.repeat(5), 1],
    ['Hangul breaks between syllables', '가'.repeat(6), 2],
    ['a word after Hangul starts a row of its own when it does not fit', `${'가'.repeat(4)}aaa`, 2],
    ['other wide characters take their own width', '中'.repeat(5), 2],
    ['emoji take the width of their pictures', '😀'.repeat(4), 1],
    ['and wrap like a run', '😀'.repeat(5), 2],
    ['each line feed starts a line', 'a\nb\nc', 3],
    ['an empty line between two counts', 'a\n\nb', 3],
    ['a final line feed opens no line', 'a\nb\n', 2],
    ['lines wrap on their own', `${'a'.repeat(15)}\n${'b'.repeat(15)}`, 4],
  ])('%s', (_case, text, rows) => {
    expect(blockRows(text, FONT, WIDTH)).toBe(rows);
  });
});

describe('guessHeight', () => {
  it('is the rows times the line height, a little over, a line more, rounded up', () => {
    expect(guessHeight('a\nb', FONT, WIDTH)).toBe(Math.ceil((2 * GUESS_MARGIN + 1) * 20));
    expect(guessHeight('a'.repeat(25), FONT, WIDTH)).toBe(Math.ceil((3 * GUESS_MARGIN + 1) * 20));
  });

  it('follows the width', () => {
    const block = Array.from({ length: 40 }, () => 'word '.repeat(30)).join('\n');
    const narrow = guessHeight(block, FONT, 200);
    const wide = guessHeight(block, FONT, 400);
    expect(narrow).toBeGreaterThan(wide);
    expect(wide).toBeGreaterThan(40 * 20);
  });
});
