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

function listOr(value) {
  return Array.isArray(value) ? value.map(objectOr) : [];
}

function count(value) {
  return typeof value === 'number' && Number.isFinite(value) ? value : 0;
}

// Cut to the first n characters (code points, so a character is never split in two).
export function firstChars(text, n) {
  return Array.from(asText(text)).slice(0, n).join('');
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

// Everything the panel draws for one report and one set of ignored keys.
export function reportView(report, ignored) {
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

  const secretRows = listOr(secrets.findings)
    .map((f) => ({
      key: secretKey(f),
      badge: asText(f.severity),
      color: severityColor(f.severity),
      main: `${asText(f.file)}:${asText(f.line)}`,
      detail: asText(f.pattern),
    }))
    .filter((row) => !ignored.has(row.key));

  const cveRows = listOr(vulns.vulnerabilities)
    .map((v) => {
      const summary = asText(v.summary);
      return {
        key: cveKey(v),
        badge: asText(v.severity),
        color: severityColor(v.severity),
        main: `${asText(v.package)} ${asText(v.version)}`,
        detail: summary === '' ? asText(v.id) : `${asText(v.id)} — ${firstChars(summary, 60)}`,
      };
    })
    .filter((row) => !ignored.has(row.key));

  const awsRows = aws
    ? listOr(aws.findings).map((f) => ({
        badge: asText(f.service),
        color: severityColor(f.severity),
        main: asText(f.title),
        detail: firstChars(f.description, 80),
      }))
    : [];

  return {
    cards,
    secretRows,
    noSecrets: secretTotal === 0,
    cveRows,
    noCves: cveTotal === 0,
    awsRows,
    awsMode,
    recommendations: Array.isArray(score.recommendations) ? score.recommendations.map(asText) : [],
    scannedAt: scanTime(report.generated_at),
  };
}
