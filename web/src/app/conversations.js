// The sidebar's conversation list: its record, its ordering and its place in local storage.
export const HISTORY_KEY = 'ulvo_chat_history';
export const DEFAULT_TITLE = '대화';

const koreanDate = new Intl.DateTimeFormat('ko-KR', { year: 'numeric', month: 'numeric', day: 'numeric' });

// "2024. 3. 5." for the Korean locale.
export function formatConversationDate(date) {
  return koreanDate.format(date);
}

// The Korean short date is not something every engine's Date parser reads; read it ourselves.
export function parseConversationDate(text) {
  if (typeof text !== 'string') return NaN;
  const korean = /^\s*(\d{4})\.\s*(\d{1,2})\.\s*(\d{1,2})\.?\s*$/.exec(text);
  if (korean) {
    const [, y, m, d] = korean.map(Number);
    if (m < 1 || m > 12 || d < 1 || d > 31) return NaN;
    return new Date(y, m - 1, d).getTime();
  }
  return Date.parse(text);
}

// Newest first by date; equal dates keep their stored order, and entries whose date cannot be read
// follow the readable ones in their stored order (a comparator that calls them "equal to
// everything" would not be a consistent ordering).
export function sortConversations(list) {
  return list
    .map((entry, index) => ({ entry, index, time: parseConversationDate(entry?.date) }))
    .sort((a, b) => {
      const aReadable = !Number.isNaN(a.time);
      const bReadable = !Number.isNaN(b.time);
      if (aReadable && bReadable && a.time !== b.time) return b.time - a.time;
      if (aReadable !== bReadable) return aReadable ? -1 : 1;
      return a.index - b.index;
    })
    .map(({ entry }) => entry);
}

// Yields {list, error}: an absent key is an empty list; an unreadable one too, with the error.
export function loadConversations(storage = localStorage) {
  const raw = storage.getItem(HISTORY_KEY);
  if (raw === null) return { list: [], error: null };
  try {
    const parsed = JSON.parse(raw);
    if (!Array.isArray(parsed)) throw new TypeError('저장된 대화 목록이 배열이 아닙니다');
    return { list: sortConversations(parsed.filter((e) => e && typeof e === 'object')), error: null };
  } catch (err) {
    return { list: [], error: err };
  }
}

export function storeConversations(list, storage = localStorage) {
  storage.setItem(HISTORY_KEY, JSON.stringify(list));
}

export function clearStoredConversations(storage = localStorage) {
  storage.removeItem(HISTORY_KEY);
}

export function makeConversation(text, answer, now = new Date()) {
  return {
    id: String(now.getTime()),
    title: text === '' ? DEFAULT_TITLE : text.slice(0, 50),
    date: formatConversationDate(now),
    input: text,
    response: answer,
    messages: [
      { role: 'user', content: text },
      { role: 'assistant', content: answer },
    ],
  };
}

// The save step of a send: a follow-up extends the selected conversation (its input, title and date
// stay), otherwise a new one goes first. Yields the new list and the conversation to select.
export function recordExchange(list, selected, text, answer, now = new Date()) {
  if (selected) {
    const updated = {
      ...selected,
      response: answer,
      messages: [
        ...(selected.messages ?? []),
        { role: 'user', content: text },
        { role: 'assistant', content: answer },
      ],
    };
    return { list: list.map((c) => (c.id === updated.id ? updated : c)), selected: updated };
  }
  const created = makeConversation(text, answer, now);
  return { list: [created, ...list], selected: created };
}

function lastContentOf(conversation, role) {
  const messages = conversation.messages ?? [];
  for (let i = messages.length - 1; i >= 0; i -= 1) {
    if (messages[i]?.role === role) return messages[i].content ?? '';
  }
  return '';
}

// What the input box and the response text show when an entry is selected.
export function restoredTexts(conversation) {
  return {
    input: conversation.input ?? lastContentOf(conversation, 'user'),
    response: conversation.response ?? lastContentOf(conversation, 'assistant'),
  };
}
