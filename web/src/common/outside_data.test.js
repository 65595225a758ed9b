// Checking outside values where they enter: nesting counted without recursion, text of any value,
// and answers refused when too deep to show or store.
import { describe, expect, it } from 'vitest';
import {
  MAX_NESTING,
  TOO_DEEP_TEXT,
  TooDeepError,
  answerTextOf,
  jsonTextNesting,
  nestingWithin,
  parseJsonText,
  textOf,
} from './outside_data.js';
import { deepJson, deepValue, HOSTILE_DEPTH } from '../test/deep_values.js';

describe('nesting', () => {
  it.each([
    ['a plain text', 'hello', 0],
    ['flat object', '{"a": 1, "b": "x"}', 1],
    ['brackets inside strings do not count', '{"a": "[[[{{{", "b": "\\\\"}', 1],
    ['an escaped quote keeps the string open', '["\\"[[[", [1]]', 2],
    ['the limit exactly', deepJson(MAX_NESTING), MAX_NESTING],
    ['stops counting past the limit', deepJson(HOSTILE_DEPTH), MAX_NESTING + 1],
  ])('of the JSON text: %s', (_name, text, depth) => {
    expect(jsonTextNesting(text)).toBe(depth);
  });

  it.each([
    // Values are made by the test: a table holding them would be printed, recursively.
    ['a text', () => 'x', true],
    ['null', () => null, true],
    ['the limit exactly', () => deepValue(MAX_NESTING), true],
    ['one past the limit', () => deepValue(MAX_NESTING + 1), false],
    ['the hostile depth, walked without recursion', () => deepValue(HOSTILE_DEPTH), false],
    ['deep inside an object member', () => ({ a: 1, b: { c: deepValue(MAX_NESTING) } }), false],
  ])('of a value: %s', (_name, make, within) => {
    expect(nestingWithin(make())).toBe(within);
  });
});

describe('text of any value', () => {
  it.each([
    ['nothing', () => undefined, ''],
    ['null', () => null, ''],
    ['a text', () => 'text', 'text'],
    ['zero', () => 0, '0'],
    ['false', () => false, 'false'],
    ['an object', () => ({ a: [1, 'b'] }), '{"a":[1,"b"]}'],
    ['a list', () => ['x'], '["x"]'],
    ['the hostile depth', () => deepValue(HOSTILE_DEPTH), TOO_DEEP_TEXT],
  ])('%s', (_name, make, text) => {
    expect(textOf(make())).toBe(text);
  });
});

describe('answers', () => {
  it.each([
    ['a text', 'answer', 'answer'],
    ['a number', 42, '42'],
    ['an object within the limit', { content: 'c' }, '{"content":"c"}'],
    ['a text that merely starts with a bracket', '[Router] line\n[[[', '[Router] line\n[[['],
  ])('%s is kept as text', (_name, value, text) => {
    expect(answerTextOf(value)).toBe(text);
  });

  it.each([
    ['an object nested past the limit', () => deepValue(MAX_NESTING + 1)],
    ['the hostile depth', () => deepValue(HOSTILE_DEPTH)],
    ['the JSON text of one', () => `{"content": ${deepJson(HOSTILE_DEPTH)}, "tokens": 1}`],
  ])('%s is refused with a clear error', (_name, make) => {
    expect(() => answerTextOf(make())).toThrow(TooDeepError);
    expect(() => answerTextOf(make())).toThrow(
      `응답의 중첩이 너무 깊어 받을 수 없습니다 (최대 ${MAX_NESTING}단계).`,
    );
  });

  it('a body nested too deep is refused before it is parsed; others parse as JSON', () => {
    expect(() => parseJsonText(`{"result": ${deepJson(HOSTILE_DEPTH)}}`)).toThrow(TooDeepError);
    expect(parseJsonText('{"result": [["x"]]}')).toEqual({ result: [['x']] });
    expect(() => parseJsonText('{oops')).toThrow(SyntaxError);
  });
});
