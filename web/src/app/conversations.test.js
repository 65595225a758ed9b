import { describe, expect, it, vi } from 'vitest';
import {
  HISTORY_KEY,
  conversationListText,
  prepareEntryTexts,
  formatConversationDate,
  loadConversations,
  makeConversation,
  parseConversationDate,
  recordExchange,
  restoredTexts,
  storeConversations,
  updateExchangeAnswer,
} from './conversations.js';
import { TOO_DEEP_TEXT } from '../common/outside_data.js';
import { deepJson, HOSTILE_DEPTH } from '../test/deep_values.js';

const entry = (id, date, extra = {}) => ({ id, title: id, date, ...extra });

describe('stored list', () => {
  it.each([
    ['absent key', null, [], false],
    ['not JSON', '{oops', [], true],
    ['not a list', '{"a":1}', [], true],
    [
      'newest first, equal dates keep stored order',
      JSON.stringify([
        entry('a', '2024. 1. 5.'),
        entry('b', '2024. 3. 1.'),
        entry('c', '2024. 1. 5.'),
        entry('d', '2023. 12. 31.'),
      ]),
      ['b', 'a', 'c', 'd'],
      false,
    ],
    [
      'unreadable dates follow in stored order',
      JSON.stringify([
        entry('x', 'someday'),
        entry('a', '2024. 1. 5.'),
        entry('y', undefined),
        entry('b', '2024. 2. 1.'),
      ]),
      ['b', 'a', 'x', 'y'],
      false,
    ],
    [
      'already newest first, unreadable dates last: kept as stored',
      JSON.stringify([
        entry('a', '2024. 3. 1.'),
        entry('b', '2024. 3. 1.'),
        entry('c', '2024. 1. 5.'),
        entry('x', 'someday'),
        entry('y', undefined),
      ]),
      ['a', 'b', 'c', 'x', 'y'],
      false,
    ],
    [
      'in order but for an unreadable date before a readable one',
      JSON.stringify([entry('a', '2024. 3. 1.'), entry('x', 'someday'), entry('b', '2024. 1. 5.')]),
      ['a', 'b', 'x'],
      false,
    ],
    [
      'in order but for the last entry',
      JSON.stringify([
        entry('a', '2024. 1. 5.'),
        entry('b', '2024. 1. 4.'),
        entry('c', '2025. 1. 1.'),
      ]),
      ['c', 'a', 'b'],
      false,
    ],
    [
      'two-digit months and days',
      JSON.stringify([entry('a', '2024. 9. 30.'), entry('b', '2024. 10. 1.')]),
      ['b', 'a'],
      false,
    ],
  ])('%s', (_label, raw, ids, failed) => {
    if (raw !== null) localStorage.setItem(HISTORY_KEY, raw);
    const { list, error } = loadConversations();
    expect(list.map((c) => c.id ?? c)).toEqual(ids);
    expect(Boolean(error)).toBe(failed);
  });

  it.each([
    [
      'members the views show become text; other members stay as stored',
      '[{"id": 12, "title": {"t": 1}, "date": "2024. 1. 5.", "input": ["i"], "response": 3, ' +
        '"pinned": true, "tags": ["a"], "messages": [{"role": "user", "content": {"c": 2}}, ' +
        '"junk", null, {"role": "assistant", "content": "ok", "at": 5}]}]',
      {
        id: '12',
        title: '{"t":1}',
        date: '2024. 1. 5.',
        input: '["i"]',
        response: '3',
        pinned: true,
        tags: ['a'],
        messages: [
          { role: 'user', content: '{"c":2}' },
          { role: 'assistant', content: 'ok', at: 5 },
        ],
      },
    ],
    [
      'members nested too deep are replaced, the entry is kept',
      `[{"id": "d", "title": "deep", "response": ${deepJson(HOSTILE_DEPTH)}, ` +
        `"extra": ${deepJson(HOSTILE_DEPTH)}, "messages": [{"role": "assistant", ` +
        `"content": ${deepJson(HOSTILE_DEPTH)}}]}]`,
      {
        id: 'd',
        title: 'deep',
        response: TOO_DEEP_TEXT,
        extra: TOO_DEEP_TEXT,
        messages: [{ role: 'assistant', content: TOO_DEEP_TEXT }],
      },
    ],
    [
      'absent texts stay absent, messages that are no list are none',
      '[{"id": "a", "title": "t", "messages": "none"}]',
      { id: 'a', title: 't', messages: [] },
    ],
  ])('an odd stored entry: %s', (_label, raw, entry) => {
    localStorage.setItem(HISTORY_KEY, raw);
    const { list, error } = loadConversations();
    expect(error).toBeNull();
    expect(list).toEqual([entry]);
    // What was loaded can be stored again.
    expect(storeConversations(list)).toEqual({ stored: true });
  });

  it.each([
    ['2024. 3. 15.', new Date(2024, 2, 15).getTime()],
    ['2024. 13. 1.', NaN],
    ['2024-03-15T00:00:00', new Date(2024, 2, 15).getTime()],
    ['', NaN],
  ])('reads the date %s', (text, time) => {
    expect(parseConversationDate(text)).toBe(time);
  });

  it('the date written is the Korean short form and reads back', () => {
    const day = new Date(2024, 2, 5, 13, 30);
    expect(formatConversationDate(day)).toBe('2024. 3. 5.');
    expect(parseConversationDate(formatConversationDate(day))).toBe(new Date(2024, 2, 5).getTime());
  });
});

describe('entries', () => {
  const now = new Date(2024, 2, 5, 9, 0, 0);

  it.each([
    ['', '대화'],
    ['짧은 질문', '짧은 질문'],
    ['x'.repeat(60), 'x'.repeat(50)],
    // 50 UTF-16 code units, even if that splits a surrogate pair.
    ['😀'.repeat(30), '😀'.repeat(25)],
  ])('title of %j', (text, title) => {
    expect(makeConversation(text, 'a', now).title).toBe(title);
  });

  it('a send without a selection puts a new entry first and selects it', () => {
    const old = makeConversation('old', 'o', new Date(2024, 0, 1));
    const { list, selected } = recordExchange([old], null, 'hello', 'world', now);
    expect(list.map((c) => c.input)).toEqual(['hello', 'old']);
    expect(selected).toEqual({
      id: String(now.getTime()),
      title: 'hello',
      date: '2024. 3. 5.',
      input: 'hello',
      response: 'world',
      messages: [
        { role: 'user', content: 'hello' },
        { role: 'assistant', content: 'world' },
      ],
    });
  });

  it('a follow-up extends the selected entry in place; input, title and date stay', () => {
    const first = makeConversation('first', 'one', new Date(2024, 0, 1));
    const other = makeConversation('other', 'x', new Date(2024, 0, 2));
    const { list, selected } = recordExchange([other, first], first.id, 'second', 'two', now);
    expect(list.map((c) => c.id)).toEqual([other.id, first.id]);
    expect(selected).toMatchObject({
      input: 'first',
      title: 'first',
      date: first.date,
      response: 'two',
    });
    expect(selected.messages.map((m) => m.content)).toEqual(['first', 'one', 'second', 'two']);
  });

  it.each([
    [
      'own texts',
      { input: 'i', response: 'r', messages: [{ role: 'user', content: 'u' }] },
      { input: 'i', response: 'r' },
    ],
    [
      'missing input and response come from the last messages of each role',
      {
        messages: [
          { role: 'user', content: 'u1' },
          { role: 'assistant', content: 'a1' },
          { role: 'user', content: 'u2' },
        ],
      },
      { input: 'u2', response: 'a1' },
    ],
    ['nothing at all', {}, { input: '', response: '' }],
  ])('selection restores %s', (_l, conversation, texts) => {
    expect(restoredTexts(conversation)).toEqual(texts);
  });
});

describe('answers filed by their send', () => {
  const now = new Date(2024, 2, 5, 9, 0, 0);
  const base = () => recordExchange([], null, 'q1', '', now);

  it('a follow-up files into the entry as it is now, and a deleted entry takes nothing', () => {
    const first = base();
    // Two sends from the same conversation: the second files after the first without losing it.
    const a = recordExchange(first.list, first.selected.id, 'q2', 'a2', now);
    const b = recordExchange(a.list, first.selected.id, 'q3', 'a3', now);
    expect(b.list[0].messages.map((m) => m.content)).toEqual(['q1', '', 'q2', 'a2', 'q3', 'a3']);
    expect([a.ref.messageIndex, b.ref.messageIndex]).toEqual([3, 5]);
    expect(recordExchange([], first.selected.id, 'q', 'a', now)).toEqual({
      list: [],
      selected: null,
      ref: null,
    });
  });

  it.each([
    // which late answer arrives, expected contents, expected response
    ['the older send', 1, ['q1', 'late', 'q2', 'a2'], 'a2'],
    ['the latest send', 3, ['q1', '', 'q2', 'late'], 'late'],
  ])(
    'a late answer of %s replaces its own message only',
    (_name, messageIndex, contents, response) => {
      const first = base();
      const second = recordExchange(first.list, first.selected.id, 'q2', 'a2', now);
      const ref = { conversationId: first.selected.id, messageIndex };
      const { list, updated } = updateExchangeAnswer(second.list, ref, 'late');
      expect(updated.messages.map((m) => m.content)).toEqual(contents);
      expect(list[0].response).toBe(response);
    },
  );

  it.each([
    ['a deleted entry', { conversationId: 'gone', messageIndex: 1 }],
    ['a user message', { conversationId: null, messageIndex: 0 }],
    ['no such message', { conversationId: null, messageIndex: 9 }],
    ['no place', null],
  ])('%s changes nothing', (_name, ref) => {
    const first = base();
    const place = ref && { ...ref, conversationId: ref.conversationId ?? first.selected.id };
    expect(updateExchangeAnswer(first.list, place, 'x')).toEqual({
      list: first.list,
      updated: null,
    });
  });
});

describe('saving', () => {
  // Newest first, as stored.
  const history = (n) =>
    Array.from({ length: n }, (_, i) =>
      makeConversation(`question ${i}`, `answer ${i}`, new Date(2024, 0, 1 - i)),
    );

  it('writes the same text as JSON.stringify of the list, which loads back', () => {
    const list = recordExchange(history(3), null, '새 "질문"\n', '답 \u2028', new Date()).list;
    expect(conversationListText(list)).toBe(JSON.stringify(list));
    expect(conversationListText([])).toBe('[]');
    storeConversations(list);
    expect(loadConversations().list.map((c) => c.id)).toEqual(list.map((c) => c.id));
  });

  it('an exchange stringifies only the entry it changed, never the whole history', () => {
    const list = history(200);
    storeConversations(list);
    const stringify = vi.spyOn(JSON, 'stringify');
    const created = recordExchange(list, null, 'new', 'a', new Date());
    storeConversations(created.list);
    const followUp = recordExchange(created.list, created.selected.id, 'more', 'b', new Date());
    storeConversations(followUp.list);
    expect(stringify.mock.calls.map(([value]) => value)).toEqual([
      created.selected,
      followUp.selected,
    ]);
    stringify.mockRestore();
    expect(localStorage.getItem(HISTORY_KEY)).toBe(JSON.stringify(followUp.list));
  });

  it('texts made ahead, in slices, leave the first change to stringify only its own entry', () => {
    storeConversations(history(3));
    const { list } = loadConversations();
    const slices = [];
    prepareEntryTexts(list, (slice) => slices.push(slice));
    // Nothing runs before its first turn.
    const stringify = vi.spyOn(JSON, 'stringify');
    expect(stringify).not.toHaveBeenCalled();
    // Each slice stops at its time budget and hands the rest on: the clock jumps 20 ms per read,
    // so each slice makes one entry's text.
    let clock = 0;
    vi.spyOn(performance, 'now').mockImplementation(() => (clock += 20));
    let turns = 0;
    while (slices.length > 0) {
      slices.shift()();
      turns += 1;
    }
    expect(turns).toBe(3);
    expect(stringify).toHaveBeenCalledTimes(3);
    stringify.mockClear();

    const created = recordExchange(list.slice(1), null, 'new', 'a', new Date());
    storeConversations(created.list);
    expect(stringify.mock.calls.map(([value]) => value)).toEqual([created.selected]);
    stringify.mockRestore();
    expect(localStorage.getItem(HISTORY_KEY)).toBe(JSON.stringify(created.list));
  });

  it('texts made ahead stop when told to', () => {
    const list = history(4);
    const slices = [];
    const stop = prepareEntryTexts(list, (slice) => slices.push(slice));
    stop();
    const stringify = vi.spyOn(JSON, 'stringify');
    slices.shift()();
    expect(slices).toHaveLength(0);
    expect(stringify).not.toHaveBeenCalled();
  });

  it.each([
    [
      'a full storage',
      new DOMException('The quota has been exceeded.', 'QuotaExceededError'),
      true,
    ],
    ['a storage that refuses writes', new DOMException('denied', 'SecurityError'), false],
  ])('%s: never throws, says why, and keeps the stored copy', (_label, failure, full) => {
    storeConversations(history(2));
    const before = localStorage.getItem(HISTORY_KEY);
    const storage = {
      setItem: () => {
        throw failure;
      },
    };
    expect(storeConversations(history(3), storage)).toEqual({
      stored: false,
      full,
      error: failure,
    });
    expect(localStorage.getItem(HISTORY_KEY)).toBe(before);
  });
});
