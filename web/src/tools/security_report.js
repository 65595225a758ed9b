// Reading the platform's security report: parsing, colours, ignore keys and what the panel shows.
import { textOf as asText } from '../common/outside_data.js';

export const GRADE_COLORS = Object.freeze({
  A: '#34c759',
  B: '#34c759',
  C: '#fbbf24',
  D: '#f97316',
  F: '#ef4444',
});

export const SEVERITY_COLORS = Object.freeze({
  CRITICAL: '#ef4444',
  HIGH: '#f97316',
  MEDIUM: '#fbbf24',
  LOW: '#6b7280',
  INFO: '#6b7280',
});

const GREEN = '#34c759';

function own(table, key) {
  return typeof key === 'string' && Object.prototype.hasOwnProperty.call(table, key);
}

export function gradeColor(grade) {
  return own(GRADE_COLORS, grade) ? GRADE_COLORS[grade] : '#ffffff';
}

export function severityColor(severity) {
  return own(SEVERITY_COLORS, severity) ? SEVERITY_COLORS[severity] : '#fff';
}

// The report is written by an outside program: any member may hold any JSON value, and the page
// shows it as plain text rather than fail to render.
export { asText };

function objectOr(value) {
  return value !== null && typeof value === 'object' && !Array.isArray(value) ? value : {};
}

// Findings are read one by one as they are drawn (objectOr then), so a long list is not copied.
function listOr(value) {
  return Array.isArray(value) ? value : [];
}

function count(value) {
  return typeof value === 'number' && Number.isFinite(value) ? value : 0;
}

// Cut to the first n characters (code points, so a character is never split in two). A report
// may hold a hundred thousand of these texts: only the part kept is walked.
export function firstChars(text, n) {
  const whole = asText(text);
  let end = 0;
  for (let count = 0; count < n && end < whole.length; count += 1) {
    const unit = whole.charCodeAt(end);
    const low = whole.charCodeAt(end + 1);
    end += unit >= 0xd800 && unit <= 0xdbff && low >= 0xdc00 && low <= 0xdfff ? 2 : 1;
  }
  return whole.slice(0, end);
}

// A text of the report is drawn cut to this many characters, whatever it holds: one finding's
// pattern may be megabytes, which would hold the window still for seconds to minutes. The whole
// text is read in parts on request (textPart).
export const SHOWN_CHARS = 256;

// {text, full}: the text as drawn, and the whole text's length when it was cut (else 0).
export function shownText(text, n = SHOWN_CHARS) {
  const whole = asText(text);
  const shown = firstChars(whole, n);
  return { text: shown, full: shown.length < whole.length ? whole.length : 0 };
}

const ROW_TEXTS = Object.freeze(['badge', 'main', 'detail']);

// A finding's row as drawn: each text cut, with its whole length beside it (badgeFull, ...).
function cutRow(row) {
  const cut = { ...row };
  for (const field of ROW_TEXTS) {
    if (row[field] === undefined) continue;
    const { text, full } = shownText(row[field]);
    cut[field] = text;
    cut[`${field}Full`] = full;
  }
  return cut;
}

export const secretKey = (finding) => `s_${asText(finding.file)}_${asText(finding.line)}`;
export const cveKey = (vulnerability) => `v_${asText(vulnerability.id)}`;

// The answer of load_security_report: a report object, or null when the text is not one (a report
// being rewritten, a missing file answered as text), in which case the panel keeps what it shows.
export function parseReport(text) {
  let value;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  return value !== null && typeof value === 'object' && !Array.isArray(value) ? value : null;
}

// Secrets plus CVE findings: the patch button is offered only when this is above zero.
export function patchableCount(report) {
  if (!report) return 0;
  return (
    count(objectOr(report.secrets).total_findings) +
    count(objectOr(report.vulnerabilities).total_vulnerabilities)
  );
}

// The status text after a patch, from the patch script's answer.
export function patchDoneStatus(answer) {
  let parsed;
  try {
    parsed = JSON.parse(answer);
  } catch {
    parsed = null;
  }
  if (parsed === null || parsed === undefined) return '✓ 패치 완료 · 재스캔 반영됨';
  const patched = typeof parsed === 'object' ? parsed.patched : undefined;
  const n = Array.isArray(patched) ? patched.length : 0;
  return `✓ 패치 완료 ${n}건 · 재스캔 반영됨`;
}

// generated_at in the web view's local date and time; a text the date parser cannot read is
// shown as it stands.
export function scanTime(generatedAt) {
  const date = new Date(asText(generatedAt));
  return Number.isNaN(date.getTime()) ? asText(generatedAt) : date.toLocaleString();
}

// Everything the panel draws for one report, made once when it loads. A report may hold a
// hundred thousand findings: each section keeps its findings as read and makes the row of one
// only when it is drawn (sectionRows).
export function reportRows(report) {
  const score = objectOr(report.score);
  const secrets = objectOr(report.secrets);
  const bySeverity = objectOr(secrets.by_severity);
  const vulns = objectOr(report.vulnerabilities);
  const aws = report.aws === undefined || report.aws === null ? null : objectOr(report.aws);

  const secretTotal = count(secrets.total_findings);
  const cveTotal = count(vulns.total_vulnerabilities);
  const awsTotal = aws ? count(aws.total_findings) : 0;
  const awsMode = aws && aws.mock === true ? 'mock' : 'live';

  const cards = [
    {
      label: '종합 점수',
      value: `${asText(score.score)}/100`,
      line: `Grade ${asText(score.grade)}`,
      color: gradeColor(score.grade),
    },
    {
      label: '시크릿',
      value: `${secretTotal}개`,
      line: `C:${count(bySeverity.CRITICAL)} H:${count(bySeverity.HIGH)}`,
      color: secretTotal !== 0 ? '#f97316' : GREEN,
    },
    {
      label: 'CVE',
      value: `${cveTotal}개`,
      line: `${count(vulns.packages_checked)}개 패키지`,
      color: cveTotal !== 0 ? '#ef4444' : GREEN,
    },
    {
      label: 'AWS',
      value: `${awsTotal}개`,
      line: `(${awsMode})`,
      color: awsTotal !== 0 ? '#fbbf24' : GREEN,
    },
  ];

  const secretSection = {
    findings: listOr(secrets.findings),
    key: secretKey,
    row: (f) => ({
      key: secretKey(f),
      badge: asText(f.severity),
      color: severityColor(f.severity),
      main: `${asText(f.file)}:${asText(f.line)}`,
      detail: asText(f.pattern),
    }),
  };

  const cveSection = {
    findings: listOr(vulns.vulnerabilities),
    key: cveKey,
    row: (v) => {
      const summary = asText(v.summary);
      return {
        key: cveKey(v),
        badge: asText(v.severity),
        color: severityColor(v.severity),
        main: `${asText(v.package)} ${asText(v.version)}`,
        detail: summary === '' ? asText(v.id) : `${asText(v.id)} — ${firstChars(summary, 60)}`,
      };
    },
  };

  // Cloud findings cannot be ignored.
  const awsSection = {
    findings: aws ? listOr(aws.findings) : [],
    key: null,
    row: (f) => ({
      badge: asText(f.service),
      color: severityColor(f.severity),
      main: asText(f.title),
      detail: firstChars(f.description, 80),
    }),
  };

  return {
    cards,
    secrets: secretSection,
    noSecrets: secretTotal === 0,
    cves: cveSection,
    noCves: cveTotal === 0,
    aws: awsSection,
    awsMode,
    recommendations: Array.isArray(score.recommendations) ? score.recommendations.map(asText) : [],
    scannedAt: scanTime(report.generated_at),
  };
}

// The findings of a section that are not ignored: how many, and the rows of the first `limit`,
// each with `at`, the finding's place in the report (several findings may share a key).
export function sectionRows(section, ignored, limit = Infinity) {
  const { findings, key, row } = section;
  const rowAt = (finding, at) => ({ ...cutRow(row(objectOr(finding))), at });
  if (ignored.size === 0 || key === null) {
    return { count: findings.length, rows: findings.slice(0, limit).map(rowAt) };
  }
  let kept = 0;
  const rows = [];
  findings.forEach((finding, at) => {
    if (ignored.has(key(objectOr(finding)))) return;
    kept += 1;
    if (rows.length < limit) rows.push(rowAt(finding, at));
  });
  return { count: kept, rows };
}

// The whole text at an address of the view: {part, at, field}, part a section (field badge, main
// or detail of the finding at `at`), "cards" (value or line of the card at `at`),
// "recommendations" (the one at `at`) or "scannedAt". Null for an address that holds none.
export function wholeText(view, { part, at, field } = {}) {
  const index = Number.isInteger(at) && at >= 0 ? at : -1;
  if (part === 'secrets' || part === 'cves' || part === 'aws') {
    if (index < 0 || index >= view[part].findings.length || !ROW_TEXTS.includes(field)) return null;
    return view[part].row(objectOr(view[part].findings[index]))[field] ?? null;
  }
  if (part === 'cards') {
    const card = index < 0 ? undefined : view.cards[index];
    return card && (field === 'value' || field === 'line') ? card[field] : null;
  }
  if (part === 'recommendations') return index < 0 ? null : (view.recommendations[index] ?? null);
  if (part === 'scannedAt') return view.scannedAt;
  return null;
}

// Up to `length` code units of `text` from `from`, never ending inside a character, and after
// the last line feed of its second half where it has one (each part is drawn as a block of its
// own, so a part cut inside a line would break that line in two): {text, from, end, total}.
export function textPart(text, from, length) {
  const start = Math.min(Math.max(0, Math.trunc(from) || 0), text.length);
  const size = Math.max(1, Math.trunc(length) || 1);
  let end = Math.min(text.length, start + size);
  const lineEnd = end < text.length ? text.lastIndexOf('\n', end - 1) : -1;
  if (lineEnd >= start + size / 2) {
    end = lineEnd + 1;
  } else {
    const unit = text.charCodeAt(end - 1);
    const next = text.charCodeAt(end);
    if (unit >= 0xd800 && unit <= 0xdbff && next >= 0xdc00 && next <= 0xdfff) end += 1;
  }
  return { text: text.slice(start, end), from: start, end, total: text.length };
}
