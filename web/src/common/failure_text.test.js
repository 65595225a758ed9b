import { describe, expect, it } from 'vitest';
import { failureText } from './failure_text.js';

describe('failureText', () => {
  it.each([
    ['a text from the shell', '실행 오류: 없음', '실행 오류: 없음'],
    [
      'an Error from the client',
      new Error('요청 시간이 초과되었습니다 (30초)'),
      '요청 시간이 초과되었습니다 (30초)',
    ],
    ['an Error subclass', new TypeError('Failed to fetch'), 'Failed to fetch'],
    ['an object with a message', { message: 'boom' }, 'boom'],
    ['an empty text stays empty', '', ''],
    ['null', null, '알 수 없는 오류'],
    ['undefined', undefined, '알 수 없는 오류'],
    ['a number', 42, '42'],
    ['a plain object', { code: 5 }, '{"code":5}'],
  ])('%s', (_name, failure, expected) => {
    expect(failureText(failure)).toBe(expected);
  });
});
