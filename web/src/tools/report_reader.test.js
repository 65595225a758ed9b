// Reading reports away from the panel: what a load and a request for rows answer, the report kept
// between requests, and a worker that fails handing its requests back to the page.
import { describe, expect, it, vi } from 'vitest';
import { createReportReader } from './report_reader.js';
import { FIRST_ROWS, reportReading } from './report_reading.js';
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
