// Fills the page's local storage with a conversation list up to its quota, as a long history of
// ordinary Korean answers would. Self-contained (no imports, no outer names), so page tests can
// hand it to the browser as it stands. Yields {count, length}: entries stored and the text's length.
// `slack`: at most how many characters of room stay free (1: the storage is full to the character).
export function fillHistoryNearQuota({
  key = 'ulvo_chat_history',
  answerLength = 4000,
  slack = 64,
} = {}) {
  const answer = '가나다라마바사아자차카타파하'
    .repeat(Math.ceil(answerLength / 14))
    .slice(0, answerLength);
  const entryText = (i, response) =>
    JSON.stringify({
      id: String(1_600_000_000_000 + i),
      title: `오래된 대화 ${i}`,
      date: '2024. 1. 5.',
      input: `오래된 대화 ${i}`,
      response,
      messages: [
        { role: 'user', content: `오래된 대화 ${i}` },
        { role: 'assistant', content: response },
      ],
    });
  // Each try writes a few megabytes: the list's text is joined from the entries' texts, made once.
  const texts = [];
  const listText = (n, last) => {
    while (texts.length < n) texts.push(entryText(texts.length, answer));
    const entries = texts.slice(0, n);
    if (last !== undefined) entries.push(last);
    return `[${entries.join(',')}]`;
  };
  const fits = (text) => {
    try {
      localStorage.setItem(key, text);
      return true;
    } catch {
      return false;
    }
  };
  // The most whole entries that fit, then one more whose answer takes what room is left, to within
  // `slack` characters (64: less than any exchange needs).
  let low = 0;
  let high = 256;
  while (fits(listText(high))) [low, high] = [high, high * 2];
  while (high - low > 1) {
    const middle = Math.floor((low + high) / 2);
    if (fits(listText(middle))) low = middle;
    else high = middle;
  }
  let short = 0;
  let long = answerLength;
  while (long - short > slack) {
    const middle = Math.floor((short + long) / 2);
    if (fits(listText(low, entryText(low, answer.slice(0, middle))))) short = middle;
    else long = middle;
  }
  localStorage.setItem(key, listText(low, entryText(low, answer.slice(0, short))));
  return { count: low + 1, length: localStorage.getItem(key).length };
}
