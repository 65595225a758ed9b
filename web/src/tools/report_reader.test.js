// Reading reports away from the panel: what a load and a request for rows answer, the report kept
// between requests, and a worker that fails handing its requests back to the page.
import { describe, expect, it, vi } from 'vitest';
import { createReportReader } from './report_reader.js';
import { FIRST_ROWS, reportReading, TEXT_PART } from './report_reading.js';
import { SHOWN_CHARS } from './security_report.js';
import { findingsReport, reportText } from '../test/security_reports.js';

// load_security_report's reply as the shell gives it.
const replyOf = (report) => JSON.stringify({ ok: reportText(report) });

const many = (n) => ({
  ...findingsReport,
  secrets: {
    total_findings: n,
    findings: Array.from({ length: n }, (_, i) => ({
      file: `f${i}.py`,
      line: i % 2,
      severity: 'LOW',
    })),
  },
});
const mains = (answer) => answer.rows.map((r) => r.main);

describe('reading', () => {
  it('a load answers the cards, the counts and the first rows; rows are asked for later', () => {
    const answer = reportReading();
    const summary = answer({ type: 'load', reply: replyOf(many(120)), ignored: [], limit: 2 });
    expect(summary.cards.map((c) => c.value)).toEqual(['45/100', '120개', '2개', '1개']);
    expect(summary.patchable).toBe(true);
    expect(summary.sections.secrets.count).toBe(120);
    expect(mains(summary.sections.secrets)).toEqual(['f0.py:0', 'f1.py:1']);
    expect(summary.sections.aws.count).toBe(1);

    const rows = answer({ type: 'rows', section: 'secrets', ignored: ['s_f0.py_0'], limit: 3 });
    expect([rows.count, mains(rows)]).toEqual([119, ['f1.py:1', 'f2.py:0', 'f3.py:1']]);
  });

  it.each([
    ['ignored at load', { type: 'load', ignored: ['s_config/aws.py_4'] }, 1],
    ['nothing ignored', { type: 'load', ignored: [] }, 3],
  ])('%s: the section counts what is left', (_name, request, count) => {
    const summary = reportReading()({ ...request, reply: replyOf(findingsReport), limit: 9 });
    expect(summary.sections.secrets.count).toBe(count);
  });

  it('a text that is no report answers null and keeps the report read before', () => {
    const answer = reportReading();
    expect(answer({ type: 'rows', section: 'secrets', ignored: [], limit: 5 })).toEqual({
      count: 0,
      rows: [],
    });
    answer({ type: 'load', reply: replyOf(findingsReport), ignored: [], limit: 1 });
    for (const reply of [JSON.stringify({ ok: '{"half' }), JSON.stringify({ err: 'missing' }), '{'])
      expect(answer({ type: 'load', reply, ignored: [], limit: 1 })).toBeNull();
    const rows = answer({ type: 'rows', section: 'cves', ignored: [], limit: 5 });
    expect(mains(rows)).toEqual(['pyyaml 5.3', 'requests 2.25.0']);
    expect(answer({ type: 'rows', section: 'constructor', ignored: [], limit: 5 }).count).toBe(0);
  });
});

describe('long texts', () => {
  // A pattern of two parts and a bit, ending in a character of two code units.
  const pattern = `${'가나다라 '.repeat((2 * TEXT_PART) / 5)}끝😀`;
  const withLongTexts = {
    ...findingsReport,
    score: { ...findingsReport.score, grade: 'F'.repeat(1000), recommendations: ['r'.repeat(999)] },
    secrets: {
      total_findings: 1,
      findings: [{ file: 'a.py', line: 1, severity: 'HIGH', pattern }],
    },
    generated_at: 'g'.repeat(500),
  };
  const loaded = () => {
    const answer = reportReading();
    const summary = answer({ type: 'load', reply: replyOf(withLongTexts), ignored: [], limit: 5 });
    return { answer, summary };
  };

  it('a load answers every text cut, with the whole length of each cut one', () => {
    const { summary } = loaded();
    expect(summary.cards[0]).toMatchObject({
      value: '45/100',
      valueFull: 0,
      line: `Grade ${'F'.repeat(SHOWN_CHARS - 6)}`,
      lineFull: 1006,
    });
    expect(summary.recommendations).toEqual([{ text: 'r'.repeat(SHOWN_CHARS), full: 999 }]);
    expect(summary.scannedAt).toEqual({ text: 'g'.repeat(SHOWN_CHARS), full: 500 });
    const [row] = summary.sections.secrets.rows;
    expect([row.detail, row.detailFull]).toEqual([pattern.slice(0, SHOWN_CHARS), pattern.length]);
    expect(summary.readBy).toBe('page');
  });

  it('the whole text is read in parts that join to it', () => {
    const { answer, summary } = loaded();
    const address = { part: 'secrets', at: 0, field: 'detail' };
    const parts = [];
    let from = 0;
    for (;;) {
      const part = answer({ type: 'text', generation: summary.generation, address, from });
      parts.push(part);
      if (part.end >= part.total) break;
      from = part.end;
    }
    expect(parts.map((p) => p.text.length)).toEqual([
      TEXT_PART,
      TEXT_PART,
      pattern.length - 2 * TEXT_PART,
    ]);
    expect(parts.map((p) => p.text).join('')).toBe(pattern);
  });

  it('a text of a report read before, or at no address, answers null', () => {
    const { answer, summary } = loaded();
    const address = { part: 'cards', at: 0, field: 'line' };
    answer({ type: 'load', reply: replyOf(findingsReport), ignored: [], limit: 5 });
    expect(answer({ type: 'text', generation: summary.generation, address, from: 0 })).toBeNull();
    const now = summary.generation + 1;
    expect(answer({ type: 'text', generation: now, address, from: 0 }).text).toBe('Grade F');
    expect(answer({ type: 'text', generation: now, address: { part: 'x' }, from: 0 })).toBeNull();
    expect(reportReading()({ type: 'text', generation: 0, address, from: 0 })).toBeNull();
  });

  it('the worker says it read the report', async () => {
    const posted = vi.spyOn(self, 'postMessage').mockImplementation(() => {});
    await import('./report_worker.js');
    try {
      self.onmessage({
        data: { id: 7, request: { type: 'load', reply: replyOf(findingsReport) } },
      });
    } finally {
      self.onmessage = null;
    }
    const [[message]] = posted.mock.calls;
    expect([message.id, message.answer.readBy]).toEqual([7, 'worker']);
  });
});

// A stand-in worker: answers with the same reading, or fails once started.
function fakeWorker({ fails = false } = {}) {
  const answer = reportReading();
  const worker = {
    sent: [],
    terminate: vi.fn(),
    postMessage(data) {
      worker.sent.push(data);
      queueMicrotask(() =>
        fails
          ? worker.onerror({ message: 'no worker', preventDefault() {} })
          : worker.onmessage({ data: { id: data.id, answer: answer(data.request) } }),
      );
    },
  };
  return worker;
}

describe('the reader', () => {
  const load = { type: 'load', reply: replyOf(findingsReport), ignored: [], limit: FIRST_ROWS };

  it('asks its worker and pairs each answer with its request', async () => {
    const worker = fakeWorker();
    const reader = createReportReader({ worker });
    const [summary, rows] = await Promise.all([
      reader.ask(load),
      reader.ask({ type: 'rows', section: 'cves', ignored: ['v_CVE-2020-14343'], limit: 5 }),
    ]);
    expect(summary.sections.secrets.count).toBe(3);
    expect(mains(rows)).toEqual(['requests 2.25.0']);
    expect(worker.sent.map((m) => m.id)).toEqual([1, 2]);
    reader.close();
    expect(worker.terminate).toHaveBeenCalled();
  });

  it('answers in the page when its worker fails, and from then on', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const worker = fakeWorker({ fails: true });
    const reader = createReportReader({ worker });
    expect((await reader.ask(load)).sections.cves.count).toBe(2);
    expect(worker.terminate).toHaveBeenCalled();
    const rows = await reader.ask({ type: 'rows', section: 'secrets', ignored: [], limit: 1 });
    expect(mains(rows)).toEqual(['config/aws.py:4']);
    expect(worker.sent).toHaveLength(1);
  });

  it('without workers (this test environment) reads in the page', async () => {
    const reader = createReportReader();
    expect((await reader.ask(load)).cards[0].value).toBe('45/100');
  });
});
