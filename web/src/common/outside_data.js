// Values from outside the page (backend answers, search results, stored conversations, reports,
// native answers) are checked and turned into text where they enter, so that no view renders an
// object and nothing walks a structure deep enough to exhaust the stack.

// JSON.stringify, String() of an array and React's rendering recurse once per level: past this
// depth a value is refused (the same bound the native side puts on the JSON it reads).
export const MAX_NESTING = 127;

export const TOO_DEEP_TEXT = `[표시할 수 없는 값: 중첩이 ${MAX_NESTING}단계를 넘습니다]`;

export class TooDeepError extends Error {
  constructor(what = '응답') {
    super(`${what}의 중첩이 너무 깊어 받을 수 없습니다 (최대 ${MAX_NESTING}단계).`);
    this.name = 'TooDeepError';
  }
}

export function isPlainObject(value) {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

// The deepest nesting of arrays and objects in a JSON text, read without parsing it (strings
// skipped); the count stops once it passes `limit`.
export function jsonTextNesting(text, limit = MAX_NESTING) {
  let depth = 0;
  let deepest = 0;
  let inString = false;
  for (let i = 0; i < text.length; i += 1) {
    const c = text.charCodeAt(i);
    if (inString) {
      if (c === 0x5c) i += 1;
      else if (c === 0x22) inString = false;
    } else if (c === 0x22) {
      inString = true;
    } else if (c === 0x7b || c === 0x5b) {
      depth += 1;
      if (depth > deepest) {
        deepest = depth;
        if (deepest > limit) return deepest;
      }
    } else if (c === 0x7d || c === 0x5d) {
      depth -= 1;
    }
  }
  return deepest;
}

// Whether a parsed value nests no deeper than `limit`; walked with a list, not by recursion.
export function nestingWithin(value, limit = MAX_NESTING) {
  const pending = [[value, 0]];
  while (pending.length > 0) {
    const [current, depth] = pending.pop();
    if (current === null || typeof current !== 'object') continue;
    if (depth >= limit) return false;
    for (const child of Array.isArray(current) ? current : Object.values(current)) {
      if (child !== null && typeof child === 'object') pending.push([child, depth + 1]);
    }
  }
  return true;
}

// JSON text as an answer body: refused before parsing when it nests too deep.
export function parseJsonText(text, what = '응답') {
  if (jsonTextNesting(text) > MAX_NESTING) throw new TooDeepError(what);
  return JSON.parse(text);
}

// Any value as text: a text as it stands, nothing as the empty text, a number or truth value as
// written, an array or object as its JSON text, one nested too deep as TOO_DEEP_TEXT.
export function textOf(value) {
  if (value === undefined || value === null) return '';
  if (typeof value === 'string') return value;
  if (typeof value !== 'object') return String(value);
  return nestingWithin(value) ? JSON.stringify(value) : TOO_DEEP_TEXT;
}

// An answer to keep and show: text, or a TooDeepError for a value (or the JSON text of one) nested
// deeper than the page can show or store.
export function answerTextOf(value) {
  if (value !== null && typeof value === 'object' && !nestingWithin(value)) {
    throw new TooDeepError();
  }
  const text = textOf(value);
  if (/^\s*[[{]/.test(text) && jsonTextNesting(text) > MAX_NESTING) throw new TooDeepError();
  return text;
}
