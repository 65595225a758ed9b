// Reading the report: colours, the view of a report with and without findings, patch answers.
import { describe, expect, it } from 'vitest';
import {
  asText,
  firstChars,
  gradeColor,
  parseReport,
  patchableCount,
  patchDoneStatus,
  sectionRows,
  reportRows,
  severityColor,
  SHOWN_CHARS,
  shownText,
  textPart,
  wholeText,
} from './security_report.js';
import { cleanReport, findingsReport, reportText } from '../test/security_reports.js';

// The rows of a section that a panel drawing all of them would show.
const rowsOf = (section, ignored = new Set()) => sectionRows(section, ignored).rows;

describe('colours', () => {
  it.each([
    ['A', '#34c759'],
    ['B', '#34c759'],
    ['C', '#fbbf24'],
    ['D', '#f97316'],
    ['F', '#ef4444'],
    ['E', '#ffffff'],
    ['a', '#ffffff'],
    [undefined, '#ffffff'],
    ['toString', '#ffffff'],
  ])('grade %s is %s', (grade, colour) => {
    expect(gradeColor(grade)).toBe(colour);
  });

  it.each([
    ['CRITICAL', '#ef4444'],
    ['HIGH', '#f97316'],
    ['MEDIUM', '#fbbf24'],
    ['LOW', '#6b7280'],
    ['INFO', '#6b7280'],
    ['critical', '#fff'],
    [null, '#fff'],
    ['constructor', '#fff'],
  ])('severity %s is %s', (severity, colour) => {
    expect(severityColor(severity)).toBe(colour);
  });
});

describe('parsing the report text', () => {
  it.each([
    ['a report object', reportText(findingsReport), findingsReport],
    ['not JSON', 'Traceback (most recent call last):', null],
    ['half a file being rewritten', reportText(findingsReport).slice(0, 200), null],
    ['JSON null', 'null', null],
    ['a JSON array', '[1, 2]', null],
    ['a JSON text', '"report"', null],
    ['nothing (web mode answers null)', null, null],
  ])('%s', (_name, text, expected) => {
    expect(parseReport(text)).toEqual(expected);
  });
});

describe('the patch status', () => {
  it.each([
    [
      'two patches',
      '{"patched": [{"type": "secrets"}, {"type": "vulns"}], "types": ["secrets"]}',
      '✓ 패치 완료 2건 · 재스캔 반영됨',
    ],
    ['no patched member', '{"types": []}', '✓ 패치 완료 0건 · 재스캔 반영됨'],
    ['an empty list', '{"patched": []}', '✓ 패치 완료 0건 · 재스캔 반영됨'],
    ['patched not a list', '{"patched": "all"}', '✓ 패치 완료 0건 · 재스캔 반영됨'],
    ['not JSON', 'patched 2 files', '✓ 패치 완료 · 재스캔 반영됨'],
    ['the empty text', '', '✓ 패치 완료 · 재스캔 반영됨'],
    ['JSON null', 'null', '✓ 패치 완료 · 재스캔 반영됨'],
  ])('%s', (_name, answer, status) => {
    expect(patchDoneStatus(answer)).toBe(status);
  });
});

describe('the patch button count', () => {
  it.each([
    ['no report', null, 0],
    ['secrets and CVEs', findingsReport, 5],
    ['only cloud findings', cleanReport, 0],
    ['members missing', { score: { score: 1 } }, 0],
  ])('%s', (_name, report, n) => {
    expect(patchableCount(report)).toBe(n);
  });
});

describe('the view of a report', () => {
  it('shows the four cards from the report totals', () => {
    const view = reportRows(findingsReport);
    expect(view.cards).toEqual([
      { label: '종합 점수', value: '45/100', line: 'Grade F', color: '#ef4444' },
      { label: '시크릿', value: '3개', line: 'C:1 H:1', color: '#f97316' },
      { label: 'CVE', value: '2개', line: '7개 패키지', color: '#ef4444' },
      { label: 'AWS', value: '1개', line: '(mock)', color: '#fbbf24' },
    ]);
    expect(view.recommendations).toEqual([
      'Move hard-coded secrets into environment variables.',
      'Upgrade vulnerable packages.',
    ]);
  });

  it('colours clean totals green and reads live cloud checks', () => {
    const view = reportRows(cleanReport);
    expect(view.cards.map((c) => [c.value, c.line, c.color])).toEqual([
      ['100/100', 'Grade A', '#34c759'],
      ['0개', 'C:0 H:0', '#34c759'],
      ['0개', '7개 패키지', '#34c759'],
      ['2개', '(live)', '#fbbf24'],
    ]);
    expect(view.noSecrets).toBe(true);
    expect(view.noCves).toBe(true);
    expect(rowsOf(view.cves)).toEqual([]); // an absent list counts as empty
    expect(view.awsMode).toBe('live');
    expect(rowsOf(view.aws).map((r) => [r.badge, r.main, r.detail, r.color])).toEqual([
      ['IAM', 'Root account used', '', '#f97316'],
      ['EC2', 'Open SSH port', 'Port 22 open to 0.0.0.0/0', '#fbbf24'],
    ]);
  });

  it('without a cloud member counts 0 and says live', () => {
    const { aws, ...report } = findingsReport;
    const view = reportRows(report);
    expect(view.cards[3]).toEqual({ label: 'AWS', value: '0개', line: '(live)', color: '#34c759' });
    expect(rowsOf(view.aws)).toEqual([]);
  });

  it('cuts the CVE summary after 60 characters and the cloud description after 80, with no ellipsis', () => {
    const view = reportRows(findingsReport);
    const summary = findingsReport.vulnerabilities.vulnerabilities[0].summary;
    expect(rowsOf(view.cves).map((r) => [r.main, r.detail])).toEqual([
      ['pyyaml 5.3', `CVE-2020-14343 — ${summary.slice(0, 60)}`],
      ['requests 2.25.0', 'CVE-2023-32681'],
    ]);
    expect(rowsOf(view.aws)[0].detail).toBe(
      findingsReport.aws.findings[0].description.slice(0, 80),
    );
    expect(firstChars('가나다라', 2)).toBe('가나');
    expect(firstChars('😀😀😀', 2)).toBe('😀😀');
    expect(firstChars('a\ud83d', 2)).toBe('a\ud83d'); // a lone surrogate counts as one
  });

  it('ignoring a secret hides every finding of that file and line; the card keeps its count', () => {
    const ignored = new Set(['s_config/aws.py_4', 'v_CVE-2023-32681']);
    const view = reportRows(findingsReport);
    expect(rowsOf(view.secrets, ignored).map((r) => r.main)).toEqual(['deploy.sh:12']);
    expect(rowsOf(view.cves, ignored).map((r) => r.main)).toEqual(['pyyaml 5.3']);
    expect(sectionRows(view.secrets, ignored).count).toBe(1);
    expect(view.cards[1].value).toBe('3개');
    expect(view.cards[2].value).toBe('2개');
  });

  it.each([
    ['the first rows of a long section', 'secrets', [], 2, 3, [0, 1]],
    ['ignored findings are skipped and not counted', 'secrets', ['s_config/aws.py_4'], 5, 1, [2]],
    ['the limit counts shown rows only', 'cves', ['v_CVE-2020-14343'], 0, 1, []],
    ['cloud findings cannot be ignored', 'aws', ['undefined'], 5, 1, [0]],
  ])('%s', (_name, section, keys, limit, count, places) => {
    const { count: n, rows } = sectionRows(
      reportRows(findingsReport)[section],
      new Set(keys),
      limit,
    );
    expect([n, rows.map((r) => r.at)]).toEqual([count, places]);
  });

  it('gives every row its ignore key', () => {
    const view = reportRows(findingsReport);
    expect(rowsOf(view.secrets).map((r) => r.key)).toEqual([
      's_config/aws.py_4',
      's_config/aws.py_4',
      's_deploy.sh_12',
    ]);
    expect(rowsOf(view.cves).map((r) => r.key)).toEqual(['v_CVE-2020-14343', 'v_CVE-2023-32681']);
  });

  it('shows any odd value of an outside report as text instead of failing', () => {
    const odd = {
      score: { score: '?', grade: { letter: 'A' }, recommendations: [7, null, { x: 1 }] },
      secrets: {
        total_findings: 'many',
        findings: [null, { file: ['a'], line: { n: 1 }, pattern: 3 }],
      },
      vulnerabilities: { total_vulnerabilities: 1, vulnerabilities: 'none' },
      aws: { findings: {} },
      generated_at: 'not a date',
    };
    const view = reportRows(odd);
    expect(view.cards[0]).toEqual({
      label: '종합 점수',
      value: '?/100',
      line: 'Grade {"letter":"A"}',
      color: '#ffffff',
    });
    expect(view.cards[1].value).toBe('0개');
    expect(rowsOf(view.secrets).map((r) => [r.main, r.detail])).toEqual([
      [':', ''],
      ['["a"]:{"n":1}', '3'],
    ]);
    expect(rowsOf(view.cves)).toEqual([]);
    expect(view.recommendations).toEqual(['7', '', '{"x":1}']);
    expect(view.scannedAt).toBe('not a date');
    expect(asText(false)).toBe('false');
  });

  it('shows the scan time in the local date and time format', () => {
    const view = reportRows(findingsReport);
    expect(view.scannedAt).toBe(new Date('2026-12-17T09:30:00Z').toLocaleString());
  });
});

describe('long texts', () => {
  const long = (n, unit = 'a') => unit.repeat(n);
  const emoji = '😀';

  it.each([
    ['a text that fits is drawn whole', long(SHOWN_CHARS), long(SHOWN_CHARS), 0],
    ['one character more is cut', long(SHOWN_CHARS + 1), long(SHOWN_CHARS), SHOWN_CHARS + 1],
    [
      'characters are counted, not code units',
      long(SHOWN_CHARS + 1, emoji),
      long(SHOWN_CHARS, emoji),
      2 * (SHOWN_CHARS + 1),
    ],
    ['any other value is its text first', { k: long(300) }, `{"k":"${long(250)}`, 308],
  ])('%s', (_name, value, text, full) => {
    expect(shownText(value)).toEqual({ text, full });
  });

  // One finding of each section whose every text is megabytes long.
  const huge = long(3_000_000, 'x');
  const report = {
    ...findingsReport,
    secrets: {
      total_findings: 1,
      findings: [{ file: huge, line: 7, severity: huge, pattern: huge }],
    },
    vulnerabilities: {
      total_vulnerabilities: 1,
      vulnerabilities: [{ id: huge, package: huge, version: '1', severity: 'LOW', summary: huge }],
    },
    aws: { total_findings: 1, findings: [{ service: huge, title: huge, description: huge }] },
  };

  it.each([
    ['secrets', { badgeFull: 3e6, mainFull: 3e6 + 2, detailFull: 3e6 }],
    // The summary and the description are cut to 60 and 80 already, so never again.
    ['cves', { badgeFull: 0, mainFull: 3e6 + 2, detailFull: 3e6 + 63 }],
    ['aws', { badgeFull: 3e6, mainFull: 3e6, detailFull: 0 }],
  ])('every text of a %s row is drawn cut, with its whole length', (section, fulls) => {
    const [row] = sectionRows(reportRows(report)[section], new Set()).rows;
    expect({
      badgeFull: row.badgeFull,
      mainFull: row.mainFull,
      detailFull: row.detailFull,
    }).toEqual(fulls);
    for (const field of ['badge', 'main', 'detail'])
      expect(row[field].length).toBeLessThanOrEqual(SHOWN_CHARS);
  });

  it('the ignore key stays whole, so ignoring still matches every finding of that place', () => {
    const [row] = sectionRows(reportRows(report).secrets, new Set()).rows;
    expect(row.key).toBe(`s_${huge}_7`);
    expect(sectionRows(reportRows(report).secrets, new Set([row.key])).count).toBe(0);
  });

  it.each([
    ['a finding text', { part: 'secrets', at: 0, field: 'main' }, `${huge}:7`],
    ['a cloud badge', { part: 'aws', at: 0, field: 'badge' }, huge],
    ['a CVE detail', { part: 'cves', at: 0, field: 'detail' }, `${huge} — ${long(60, 'x')}`],
    ['a card line', { part: 'cards', at: 0, field: 'line' }, 'Grade F'],
    ['a recommendation', { part: 'recommendations', at: 1 }, 'Upgrade vulnerable packages.'],
    ['the scan time', { part: 'scannedAt' }, reportRows(report).scannedAt],
    ['a finding past the end', { part: 'secrets', at: 1, field: 'main' }, null],
    ['a negative place', { part: 'cards', at: -1, field: 'value' }, null],
    ['a place that is no number', { part: 'aws', at: '0', field: 'main' }, null],
    ['a field rows do not have', { part: 'secrets', at: 0, field: 'key' }, null],
    ['a field cards do not have', { part: 'cards', at: 0, field: 'label' }, null],
    ['a part that is none', { part: 'constructor', at: 0, field: 'main' }, null],
    ['no address', undefined, null],
  ])('the whole text of %s', (_name, address, text) => {
    expect(wholeText(reportRows(report), address)).toBe(text);
  });

  it.each([
    ['the first part', 'abcdef', 0, 4, { text: 'abcd', from: 0, end: 4, total: 6 }],
    ['the last part is shorter', 'abcdef', 4, 4, { text: 'ef', from: 4, end: 6, total: 6 }],
    [
      'never ends inside a character',
      `ab${emoji}c`,
      0,
      3,
      { text: `ab${emoji}`, from: 0, end: 4, total: 5 },
    ],
    ['past the end is empty', 'abc', 9, 4, { text: '', from: 3, end: 3, total: 3 }],
    [
      'ends after a line feed of its second half',
      'ab\ncd\nef',
      0,
      6,
      { text: 'ab\ncd\n', from: 0, end: 6, total: 8 },
    ],
    [
      'the last line feed of it',
      'a\nbc\nd\nef',
      1,
      7,
      { text: '\nbc\nd\n', from: 1, end: 7, total: 9 },
    ],
    [
      'not after one of its first half',
      'a\nbcdefgh',
      0,
      6,
      { text: 'a\nbcde', from: 0, end: 6, total: 9 },
    ],
    ['the last part as it stands', 'ab\ncd', 0, 9, { text: 'ab\ncd', from: 0, end: 5, total: 5 }],
    ['a negative start reads from 0', 'abc', -5, 2, { text: 'ab', from: 0, end: 2, total: 3 }],
  ])('%s', (_name, text, from, length, part) => {
    expect(textPart(text, from, length)).toEqual(part);
  });
});
