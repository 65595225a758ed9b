// The sidebar's conversation list: its record, its ordering and its place in local storage.
import { isPlainObject, nestingWithin, textOf, TOO_DEEP_TEXT } from '../common/outside_data.js';

export const HISTORY_KEY = 'ulvo_chat_history';
export const DEFAULT_TITLE = '대화';

// Made on first use: the locale's data is loaded then, not while the page starts.
let koreanDate = null;

// "2024. 3. 5." for the Korean locale.
export function formatConversationDate(date) {
  koreanDate ??= new Intl.DateTimeFormat('ko-KR', {
    year: 'numeric',
    month: 'numeric',
    day: 'numeric',
  });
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
// A stored list is kept in this order, so it is checked first and sorted only when it is not (a
// list from elsewhere); dates are read once per distinct text.
export function sortConversations(list) {
  const times = new Map();
  const timeOf = (entry) => {
    const text = entry?.date;
    let time = times.get(text);
    if (time === undefined) {
      time = parseConversationDate(text);
      times.set(text, time);
    }
    return time;
  };
  if (inOrder(list, timeOf)) return list.slice();
  return list
    .map((entry, index) => ({ entry, index, time: timeOf(entry) }))
    .sort((a, b) => {
      const aReadable = !Number.isNaN(a.time);
      const bReadable = !Number.isNaN(b.time);
      if (aReadable && bReadable && a.time !== b.time) return b.time - a.time;
      if (aReadable !== bReadable) return aReadable ? -1 : 1;
      return a.index - b.index;
    })
    .map(({ entry }) => entry);
}

function inOrder(list, timeOf) {
  let before = list.length > 0 ? timeOf(list[0]) : NaN;
  for (let i = 1; i < list.length; i += 1) {
    const time = timeOf(list[i]);
    if (!Number.isNaN(time) && (Number.isNaN(before) || time > before)) return false;
    before = time;
  }
  return true;
}

// A member kept as stored, unless it nests too deep to show or store again.
const keptValue = (value) => (nestingWithin(value) ? value : TOO_DEEP_TEXT);
const isText = (value) => value === undefined || typeof value === 'string';
const isFlat = (record) =>
  Object.values(record).every((value) => value === null || typeof value !== 'object');

// The members the views show made text: a stored list may come from anywhere (an older version,
// another program, a hand edit). Other members stay as stored; an entry that needs nothing keeps
// its object, so loading a long history allocates little.
function textMembers(record, names) {
  if (names.every((name) => isText(record[name])) && isFlat(record)) return record;
  const copy = Object.fromEntries(
    Object.entries(record).map(([key, value]) => [key, keptValue(value)]),
  );
  for (const name of names) {
    if (copy[name] !== undefined && copy[name] !== null) copy[name] = textOf(record[name]);
  }
  return copy;
}

const MESSAGE_TEXTS = ['role', 'content'];

function messageOf(message) {
  return isPlainObject(message) ? textMembers(message, MESSAGE_TEXTS) : null;
}

const CONVERSATION_TEXTS = ['id', 'title', 'date', 'input', 'response'];

// Whether `record` has only members that are no object, the named ones text or absent: checked
// without making anything, for the thousands of entries of a long history.
function plainRecord(record, names, except) {
  for (const key in record) {
    const value = record[key];
    if (key !== except && value !== null && typeof value === 'object') return false;
  }
  return names.every((name) => isText(record[name]));
}

const isPlainEntry = (entry) =>
  plainRecord(entry, CONVERSATION_TEXTS, 'messages') &&
  (entry.messages === undefined ||
    (Array.isArray(entry.messages) &&
      entry.messages.every((m) => isPlainObject(m) && plainRecord(m, MESSAGE_TEXTS))));

// A stored entry as the frame shows it, or null for an item that is no entry.
export function conversationOf(entry) {
  if (!isPlainObject(entry)) return null;
  if (isPlainEntry(entry)) return entry;
  const { messages, ...rest } = entry;
  const own = textMembers(rest, CONVERSATION_TEXTS);
  if (messages === undefined) return own === rest ? entry : own;
  const list = Array.isArray(messages) ? messages.map(messageOf).filter(Boolean) : [];
  const same = list.length === messages.length && list.every((m, i) => m === messages[i]);
  return same && own === rest ? entry : { ...own, messages: list };
}

// Yields {list, error}: an absent key is an empty list; an unreadable one too, with the error.
export function loadConversations(storage = localStorage) {
  const raw = storage.getItem(HISTORY_KEY);
  if (raw === null) return { list: [], error: null };
  try {
    const parsed = JSON.parse(raw);
    if (!Array.isArray(parsed)) throw new TypeError('저장된 대화 목록이 배열이 아닙니다');
    return { list: sortConversations(parsed.map(conversationOf).filter(Boolean)), error: null };
  } catch (err) {
    return { list: [], error: err };
  }
}

// Entries are never changed in place (an exchange makes a new object), so the JSON text of each
// is made once: a save after an exchange writes the texts of the unchanged entries as they are
// and stringifies only the entry that changed.
const entryTexts = new WeakMap();

function entryText(entry) {
  let text = entryTexts.get(entry);
  if (text === undefined) {
    text = JSON.stringify(entry);
    entryTexts.set(entry, text);
  }
  return text;
}

// Each entry's text made ahead of the first change after a start, a slice at a time: that change
// would otherwise stringify the whole loaded history at once (tens of milliseconds for ten
// thousand entries) while the user waits. Each slice runs for about SLICE_MS and hands the rest to
// `schedule`; the returned function stops it.
const SLICE_MS = 8;
export function prepareEntryTexts(list, schedule = (next) => setTimeout(next)) {
  let index = 0;
  let stopped = false;
  // At least one entry per slice, however slow the clock says it is.
  const slice = () => {
    if (stopped || index >= list.length) return;
    const end = performance.now() + SLICE_MS;
    do {
      entryText(list[index]);
      index += 1;
    } while (index < list.length && performance.now() < end);
    if (index < list.length) schedule(slice);
  };
  schedule(slice);
  return () => {
    stopped = true;
  };
}

// The same text as JSON.stringify(list).
export function conversationListText(list) {
  return `[${list.map(entryText).join(',')}]`;
}

export function isQuotaError(err) {
  return (
    err?.name === 'QuotaExceededError' ||
    err?.name === 'NS_ERROR_DOM_QUOTA_REACHED' ||
    err?.code === 22 ||
    err?.code === 1014
  );
}

// Never throws: yields {stored: true}, or {stored: false, full, error} when the storage is full
// (full) or refuses the write. The copy stored before stays as it was either way.
// The time the last store took, as the User Timing measure STORE_MEASURE (the chat benchmark reads
// it; only the last is kept).
export const STORE_MEASURE = 'ulvo:list-stored';

function measureStore(start) {
  if (typeof performance?.measure !== 'function') return;
  performance.clearMeasures(STORE_MEASURE);
  performance.measure(STORE_MEASURE, { start });
}

export function storeConversations(list, storage = localStorage) {
  const start = performance.now();
  try {
    storage.setItem(HISTORY_KEY, conversationListText(list));
    return { stored: true };
  } catch (error) {
    return { stored: false, full: isQuotaError(error), error };
  } finally {
    measureStore(start);
  }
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

// The save step of a send, filed by the id of the conversation that was selected when the send
// started (null: none was). A follow-up extends that entry as it is in the list now (its input,
// title and date stay), so exchanges of sends that overlap are all kept; without an id a new entry
// goes first. Yields the new list, the filed conversation and `ref`, the place of the answer
// message this exchange created ({conversationId, messageIndex}), or nulls when the conversation
// was deleted meanwhile (the list is then unchanged).
export function recordExchange(list, conversationId, text, answer, now = new Date()) {
  const exchange = [
    { role: 'user', content: text },
    { role: 'assistant', content: answer },
  ];
  if (conversationId !== null && conversationId !== undefined) {
    const target = list.find((c) => c.id === conversationId);
    if (!target) return { list, selected: null, ref: null };
    const messages = [...(Array.isArray(target.messages) ? target.messages : []), ...exchange];
    const updated = { ...target, response: answer, messages };
    return {
      list: list.map((c) => (c === target ? updated : c)),
      selected: updated,
      ref: { conversationId, messageIndex: messages.length - 1 },
    };
  }
  const created = makeConversation(text, answer, now);
  return {
    list: [created, ...list],
    selected: created,
    ref: { conversationId: created.id, messageIndex: 1 },
  };
}

// An answer that arrives after the save step (the workspace path): it replaces the content of the
// message its own send created; the entry's `response` follows only while that message is still
// the entry's latest answer. Yields the new list and the updated entry, or nulls when the entry or
// the message is gone.
export function updateExchangeAnswer(list, ref, answer) {
  const target = ref ? list.find((c) => c.id === ref.conversationId) : undefined;
  const messages = Array.isArray(target?.messages) ? [...target.messages] : [];
  const message = messages[ref?.messageIndex];
  if (!target || !message || message.role !== 'assistant') return { list, updated: null };
  messages[ref.messageIndex] = { ...message, content: answer };
  const latest = messages.findLastIndex((m) => m?.role === 'assistant') === ref.messageIndex;
  const updated = { ...target, messages, ...(latest ? { response: answer } : {}) };
  return { list: list.map((c) => (c === target ? updated : c)), updated };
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
