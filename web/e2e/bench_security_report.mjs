// Benchmark (prints figures, asserts nothing): how long the security panel takes to show reports of
// 100 to 100,000 findings, and reports of 100 findings one of whose texts is megabytes long, in
// Debian's Chromium, from the moment the report's text reaches the page to the first paint that
// shows it, and the longest the page stayed still meanwhile (the longest gap between the ticks of
// a timer: a window frozen that long). The built page (web/dist) runs against a stand-in shell
// that answers load_security_report with the report.
//   npm run build && node e2e/bench_security_report.mjs [CASES...] [--runs N] [--dist DIR]
// A case is a number of findings, or FIELD=MB (pattern=10: the first secret's pattern is 10 MB;
// FIELD is pattern or file). (--dist: another build of the page, e.g. one of an earlier commit.)
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { openBrowser } from './support.mjs';
import { startDistServer } from '../scripts/serve-dist.mjs';

const web = path.dirname(path.dirname(fileURLToPath(import.meta.url)));
const { values, positionals } = parseArgs({
  allowPositionals: true,
  options: {
    runs: { type: 'string', default: '3' },
    deadline: { type: 'string', default: '120' },
    dist: { type: 'string', default: path.join(web, 'dist') },
  },
});
const CASES = positionals.length
  ? positionals
  : ['100', '10000', '20000', '100000', 'pattern=1', 'pattern=3', 'pattern=10', 'file=3'];
const RUNS = Number(values.runs);
const DEADLINE_MS = Number(values.deadline) * 1000;

// n findings: six in ten secrets, three in ten CVE, one in ten cloud findings.
export function reportOf(n) {
  const severities = ['CRITICAL', 'HIGH', 'MEDIUM', 'LOW', 'INFO'];
  const secrets = Math.round(n * 0.6);
  const cves = Math.round(n * 0.3);
  const clouds = n - secrets - cves;
  const list = (count, make) => Array.from({ length: count }, (_, i) => make(i));
  return {
    score: { score: 12, grade: 'F', recommendations: ['Rotate the keys.', 'Upgrade packages.'] },
    secrets: {
      total_findings: secrets,
      by_severity: { CRITICAL: Math.ceil(secrets / 5), HIGH: Math.ceil(secrets / 5) },
      findings: list(secrets, (i) => ({
        file: `src/module_${i % 977}/file_${i}.py`,
        line: (i % 400) + 1,
        severity: severities[i % 5],
        pattern: i % 2 ? 'Generic API Key' : 'AWS Access Key',
      })),
    },
    vulnerabilities: {
      total_vulnerabilities: cves,
      packages_checked: cves,
      vulnerabilities: list(cves, (i) => ({
        id: `CVE-2024-${10000 + i}`,
        package: `package-${i}`,
        version: `1.${i % 30}.${i % 7}`,
        severity: severities[i % 5],
        summary: 'Remote code execution through crafted input in a parser of untrusted documents',
      })),
    },
    aws: {
      total_findings: clouds,
      mock: true,
      findings: list(clouds, (i) => ({
        service: ['S3', 'IAM', 'EC2'][i % 3],
        title: `Finding ${i}`,
        description: 'A resource is open to the whole internet and has no logging configured.',
        severity: severities[i % 5],
      })),
    },
    generated_at: '2026-12-17T09:30:00Z',
  };
}

// 100 findings, the first secret's `field` a text of `mb` megabytes (words of an access key).
export function reportWithHugeText(field, mb) {
  const report = reportOf(100);
  const length = Math.round(mb * 1e6);
  const word = 'AKIAIOSFODNN7EXAMPLE ';
  report.secrets.findings[0][field] = word.repeat(Math.ceil(length / word.length)).slice(0, length);
  return report;
}

function reportOfCase(name) {
  const [field, mb] = name.split('=');
  if (mb === undefined)
    return { label: `${Number(name)} findings`, report: reportOf(Number(name)) };
  if (!['pattern', 'file'].includes(field)) throw new Error(`no such field to fill: ${field}`);
  return { label: `${field} of ${mb} MB`, report: reportWithHugeText(field, Number(mb)) };
}

// A stand-in shell: the injected event hub, and a message handler that answers the start-up
// commands, a returning user's token, and the report's reply made beforehand in
// window.__benchReply (so that the stand-in's own work is not counted as the page's). It notes
// when the report leaves it (window.__benchAnswered).
function fakeShellScript() {
  const bootstrap = readFileSync(path.join(web, 'src', 'shell', 'bootstrap.js'), 'utf8');
  return `${bootstrap}
    window.webkit = { messageHandlers: { ulvo: { postMessage: async (message) => {
      const request = JSON.parse(typeof message === 'string' ? message : message.request);
      let ok = null;
      if (request.kind === 'invoke' && request.cmd === 'load_config') ok = {};
      if (request.kind === 'invoke' && request.cmd === 'load_security_report') {
        window.__benchAnswered = performance.now();
        return window.__benchReply ?? JSON.stringify({ ok: '' });
      }
      if (request.kind === 'shell' && request.op === 'credential.get') ok = 'bench-token';
      return JSON.stringify({ ok });
    } } } };
    localStorage.setItem('auth_user', JSON.stringify({ username: 'bench', email: 'b@example.com' }));`;
}

// Time from the answer to the paint after the report's cards appear, and the longest gap between
// timer ticks meanwhile, measured inside the page.
async function showReport(page) {
  await page.evaluate(() => {
    window.__benchAnswered = null;
    window.__benchShown = null;
    window.__benchStill = 0;
    let last = performance.now();
    const tick = () => {
      const now = performance.now();
      if (window.__benchAnswered !== null)
        window.__benchStill = Math.max(window.__benchStill, now - last);
      last = now;
      if (window.__benchShown === null) setTimeout(tick, 0);
    };
    setTimeout(tick, 0);
    const seen = () => {
      if (document.querySelector('.scan-card')) {
        requestAnimationFrame(() =>
          setTimeout(() => {
            window.__benchShown = performance.now();
          }, 0),
        );
      } else requestAnimationFrame(seen);
    };
    requestAnimationFrame(seen);
  });
  await page.getByRole('button', { name: '기능 추가' }).click();
  // The click returns once the page has taken it, which may be only after drawing the report.
  const done = await page
    .getByRole('menuitem', { name: /보안 · 터미널 · 로그/ })
    .click({ timeout: DEADLINE_MS })
    .then(() =>
      page.waitForFunction(() => window.__benchShown, null, {
        timeout: DEADLINE_MS,
        polling: 50,
      }),
    )
    .then(() => true)
    .catch(() => false);
  return done
    ? await page.evaluate(() => ({
        shown: window.__benchShown - window.__benchAnswered,
        still: window.__benchStill,
      }))
    : { shown: Infinity, still: Infinity };
}

async function closeOverlay(page) {
  await page.getByTestId('overlay-layer').getByTitle('닫기').click();
  await page.getByTestId('overlay-layer').waitFor({ state: 'detached' });
}

const server = await startDistServer({ root: values.dist, port: 0 });
try {
  console.log(
    `security report in Chromium: ms from the answer to the paint [longest still], ${RUNS} runs each`,
  );
  for (const name of CASES) {
    const { label, report } = reportOfCase(name);
    const text = JSON.stringify(report);
    const times = [];
    for (let run = 0; run < RUNS; run += 1) {
      // A fresh browser each time: a report that never finishes leaves its page busy.
      const browser = await openBrowser({ backendUrl: 'http://127.0.0.1:9' });
      try {
        await browser.page.addInitScript(fakeShellScript());
        await browser.page.goto(server.url);
        await browser.page.getByTestId('sidebar').waitFor();
        await browser.page.evaluate((t) => {
          window.__benchReply = JSON.stringify({ ok: t });
        }, text);
        const run = await showReport(browser.page);
        times.push(run);
        if (run.shown === Infinity) break;
        await closeOverlay(browser.page);
      } finally {
        await browser.close();
      }
    }
    const ms = (t) => (t === Infinity ? `> ${DEADLINE_MS / 1000} s` : `${t.toFixed(0)}`);
    const median = (key) => times.map((t) => t[key]).sort((a, b) => a - b)[times.length >> 1];
    console.log(
      `${label.padStart(16)} (${(text.length / 1e6).toFixed(1)} MB): median ` +
        `${ms(median('shown'))} ms [${ms(median('still'))}]; runs ` +
        times.map((t) => `${ms(t.shown)} [${ms(t.still)}]`).join(', '),
    );
  }
} finally {
  await server.close();
}
