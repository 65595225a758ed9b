// The security panel against a fake shell: loading, scanning, patching, ignoring, failures.
import { describe, expect, it } from 'vitest';
import { act, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import SecurityScanPanel from './SecurityScanPanel.jsx';
import { FIRST_ROWS, TEXT_PART } from './report_reading.js';
import { SHOWN_CHARS } from './security_report.js';
import { installFakeShell } from '../test/fake_shell.js';
import { cleanReport, findingsReport, reportText } from '../test/security_reports.js';
import { TOO_DEEP_TEXT } from '../common/outside_data.js';
import { deepJson, HOSTILE_DEPTH } from '../test/deep_values.js';

function deferred() {
  let resolve;
  let reject;
  const promise = new Promise((yes, no) => {
    resolve = yes;
    reject = no;
  });
  return { promise, resolve, reject };
}

// reports: the texts (or thrown failures) load_security_report answers, one per call, the last repeated.
function shellWith({
  reports = [],
  scan = () => 'Security scan completed',
  patch = () => '{"patched": []}',
} = {}) {
  let loads = 0;
  const fake = installFakeShell({
    commands: {
      load_security_report: () => {
        const next = reports[Math.min(loads, reports.length - 1)];
        loads += 1;
        if (next instanceof Error) throw next.message;
        return typeof next === 'function' ? next() : next;
      },
      run_security_scan: (args) => scan(args),
      apply_security_patches: (args) => patch(args),
    },
  });
  const calls = (cmd) => fake.requests.filter((r) => r.cmd === cmd);
  return { ...fake, calls };
}

const status = () => screen.getByTestId('scan-status').textContent;

describe('loading the report', () => {
  it('loads once when shown and draws the report', async () => {
    const shell = shellWith({ reports: [reportText(findingsReport)] });
    render(<SecurityScanPanel />);
    expect(await screen.findByText('45/100')).toBeInTheDocument();
    expect(shell.calls('load_security_report')).toHaveLength(1);
    expect(shell.calls('load_security_report')[0].args).toEqual({});
    expect(screen.getByText('Grade F')).toBeInTheDocument();
    expect(screen.getByText('🔑 시크릿 (3개)')).toBeInTheDocument();
    expect(screen.getByText('🐛 CVE (2개)')).toBeInTheDocument();
    expect(screen.getByText('☁️ AWS (1개) · mock')).toBeInTheDocument();
    expect(screen.getByText('💡 권고사항')).toBeInTheDocument();
    expect(
      screen.getByText('1. Move hard-coded secrets into environment variables.'),
    ).toBeInTheDocument();
    expect(screen.getByText('2. Upgrade vulnerable packages.')).toBeInTheDocument();
    expect(
      screen.getByText(`마지막 스캔: ${new Date(findingsReport.generated_at).toLocaleString()}`),
    ).toBeInTheDocument();
    // Cloud rows have no ignore button: three secrets and two CVEs do.
    expect(screen.getAllByTitle('무시')).toHaveLength(5);
    expect(screen.queryByTestId('scan-status')).toBeNull();
  });

  it.each([
    ['the report is missing', [new Error('리포트 파일 읽기 실패 (/x): No such file or directory')]],
    ['the report is not JSON', ['{"score": {']],
    ['the shell is absent (web mode)', null],
  ])('shows the no-report text when %s', async (_name, reports) => {
    if (reports) shellWith({ reports });
    render(<SecurityScanPanel />);
    expect(await screen.findByText(/스캔 결과가 없습니다\./)).toHaveTextContent(
      '스캔 결과가 없습니다. 스캔 실행을 눌러주세요.',
    );
    expect(screen.getByText('스캔 실행', { selector: 'strong' })).toBeInTheDocument();
    expect(screen.queryByText('자동 패치 적용')).toBeNull();
  });

  it('draws a clean report: check lines, no patch button even with cloud findings', async () => {
    shellWith({ reports: [reportText(cleanReport)] });
    render(<SecurityScanPanel />);
    expect(await screen.findByText('시크릿 없음')).toBeInTheDocument();
    expect(screen.getByText('CVE 없음')).toBeInTheDocument();
    expect(screen.getByText('☁️ AWS (2개) · live')).toBeInTheDocument();
    expect(screen.queryByText(/🔑/)).toBeNull();
    expect(screen.queryByText('💡 권고사항')).toBeNull();
    expect(screen.queryByText('자동 패치 적용')).toBeNull();
  });
});

describe('scanning', () => {
  it('runs the scan, shows the busy layer, reloads and says it is done', async () => {
    const answer = deferred();
    const shell = shellWith({
      reports: [new Error('없음'), reportText(findingsReport)],
      scan: () => answer.promise,
    });
    const user = userEvent.setup();
    render(<SecurityScanPanel />);
    await screen.findByText(/스캔 결과가 없습니다/);
    await user.click(screen.getByRole('button', { name: '스캔 실행' }));

    expect(status()).toBe('스캔 실행 중...');
    expect(screen.getByRole('button', { name: '스캔 중...' })).toBeDisabled();
    expect(
      within(screen.getByTestId('scan-busy')).getByText('스캔 실행 중...'),
    ).toBeInTheDocument();
    expect(shell.calls('run_security_scan')[0].args).toEqual({});

    await act(async () => answer.resolve('Security scan completed\nScore: 45/100 (F)'));
    await waitFor(() => expect(status()).toBe('✓ 스캔 완료'));
    expect(screen.getByText('45/100')).toBeInTheDocument();
    expect(screen.queryByTestId('scan-busy')).toBeNull();
    expect(screen.queryByText(/Security scan completed/)).toBeNull(); // the scan's own text is not shown
    expect(shell.calls('load_security_report')).toHaveLength(2);
    expect(screen.getByRole('button', { name: '스캔 실행' })).toBeEnabled();
  });

  it('a failed scan says why and does not reload', async () => {
    const shell = shellWith({
      reports: [reportText(cleanReport)],
      scan: () => {
        throw '스캔 실패: boom';
      },
    });
    const user = userEvent.setup();
    render(<SecurityScanPanel />);
    await screen.findByText('100/100');
    await user.click(screen.getByRole('button', { name: '스캔 실행' }));
    await waitFor(() => expect(status()).toBe('✗ 스캔 실패: 스캔 실패: boom'));
    expect(shell.calls('load_security_report')).toHaveLength(1);
    expect(screen.getByText('100/100')).toBeInTheDocument();
  });

  it('an unreadable report after a scan keeps the report shown', async () => {
    shellWith({ reports: [reportText(findingsReport), 'garbage'] });
    const user = userEvent.setup();
    render(<SecurityScanPanel />);
    await screen.findByText('45/100');
    await user.click(screen.getByRole('button', { name: '스캔 실행' }));
    await waitFor(() => expect(status()).toBe('✓ 스캔 완료'));
    expect(screen.getByText('45/100')).toBeInTheDocument();
  });

  it('a slow first load never replaces the report of a later scan', async () => {
    const first = deferred();
    shellWith({ reports: [() => first.promise, reportText(cleanReport)] });
    const user = userEvent.setup();
    render(<SecurityScanPanel />);
    await user.click(screen.getByRole('button', { name: '스캔 실행' }));
    await waitFor(() => expect(status()).toBe('✓ 스캔 완료'));
    expect(screen.getByText('100/100')).toBeInTheDocument();
    await act(async () => first.resolve(reportText(findingsReport)));
    expect(screen.getByText('100/100')).toBeInTheDocument();
    expect(screen.queryByText('45/100')).toBeNull();
  });
});

describe('patching', () => {
  it('patches both kinds, reloads and counts the patches', async () => {
    const answer = deferred();
    const shell = shellWith({
      reports: [reportText(findingsReport), reportText(cleanReport)],
      patch: () => answer.promise,
    });
    const user = userEvent.setup();
    render(<SecurityScanPanel />);
    await screen.findByText('45/100');
    await user.click(screen.getByRole('button', { name: '자동 패치 적용' }));

    expect(status()).toBe('🔧 패치 적용 중... (완료 후 자동 재스캔)');
    expect(screen.getByRole('button', { name: '패치 중...' })).toBeDisabled();
    expect(screen.getByRole('button', { name: '스캔 실행' })).toBeDisabled();
    expect(shell.calls('apply_security_patches')[0].args).toEqual({
      patchTypes: ['secrets', 'vulns'],
    });

    await act(async () =>
      answer.resolve(
        '{"patched": [{"type": "secrets"}, {"type": "vulns"}], "types": ["secrets", "vulns"]}',
      ),
    );
    await waitFor(() => expect(status()).toBe('✓ 패치 완료 2건 · 재스캔 반영됨'));
    expect(screen.getByText('100/100')).toBeInTheDocument();
    expect(screen.queryByText('자동 패치 적용')).toBeNull(); // nothing left to patch
  });

  it.each([
    ['an answer that is not JSON', () => 'done', '✓ 패치 완료 · 재스캔 반영됨'],
    [
      'a failure',
      () => {
        throw '패치 실패: Traceback';
      },
      '✗ 패치 실패: 패치 실패: Traceback',
    ],
  ])('%s', async (_name, patch, expected) => {
    shellWith({ reports: [reportText(findingsReport)], patch });
    const user = userEvent.setup();
    render(<SecurityScanPanel />);
    await screen.findByText('45/100');
    await user.click(screen.getByRole('button', { name: '자동 패치 적용' }));
    await waitFor(() => expect(status()).toBe(expected));
  });

  it('a double click starts one patch', async () => {
    const answer = deferred();
    const shell = shellWith({ reports: [reportText(findingsReport)], patch: () => answer.promise });
    render(<SecurityScanPanel />);
    await screen.findByText('45/100');
    const button = screen.getByRole('button', { name: '자동 패치 적용' });
    await act(async () => {
      button.click();
      button.click();
    });
    await act(async () => answer.resolve('{}'));
    await waitFor(() => expect(status()).toBe('✓ 패치 완료 0건 · 재스캔 반영됨'));
    expect(shell.calls('apply_security_patches')).toHaveLength(1);
  });
});

describe('ignoring findings', () => {
  it('hides the rows of that key and lowers the section count; cards keep the totals', async () => {
    shellWith({ reports: [reportText(findingsReport)] });
    const user = userEvent.setup();
    render(<SecurityScanPanel />);
    await screen.findByText('🔑 시크릿 (3개)');
    const firstSecret = screen.getAllByText('config/aws.py:4')[0].closest('.scan-row');
    await user.click(within(firstSecret).getByTitle('무시'));
    expect(screen.queryByText('config/aws.py:4')).toBeNull();
    expect(screen.getByText('🔑 시크릿 (1개)')).toBeInTheDocument();
    expect(screen.getByText('3개')).toBeInTheDocument();

    await user.click(
      within(screen.getByText('deploy.sh:12').closest('.scan-row')).getByTitle('무시'),
    );
    expect(screen.queryByText(/🔑/)).toBeNull();
    expect(screen.queryByText('시크릿 없음')).toBeNull(); // the report still has secrets

    await user.click(
      within(screen.getByText('requests 2.25.0').closest('.scan-row')).getByTitle('무시'),
    );
    expect(screen.getByText('🐛 CVE (1개)')).toBeInTheDocument();
  });
});

describe('what a report holds is text', () => {
  it('markup in a finding is shown as it stands', async () => {
    const report = {
      ...findingsReport,
      secrets: {
        total_findings: 1,
        findings: [
          {
            file: '<img src=x onerror="window.__pwned=1">',
            line: 1,
            severity: 'HIGH',
            pattern: '<b>p</b>',
          },
        ],
      },
    };
    shellWith({ reports: [reportText(report)] });
    render(<SecurityScanPanel />);
    expect(await screen.findByText('<img src=x onerror="window.__pwned=1">:1')).toBeInTheDocument();
    expect(screen.getByText('<b>p</b>')).toBeInTheDocument();
    expect(document.querySelector('.scan-report img')).toBeNull();
  });

  it('a score nested too deep is shown as a notice; the rest of the report as usual', async () => {
    const rest = { ...findingsReport };
    delete rest.score;
    const text = `{"score": {"score": ${deepJson(HOSTILE_DEPTH)}, "grade": "F"}, ${reportText(
      rest,
    ).slice(1)}`;
    shellWith({ reports: [text] });
    render(<SecurityScanPanel />);
    expect(await screen.findByText(`${TOO_DEEP_TEXT}/100`)).toBeInTheDocument();
    expect(screen.getByText('Grade F')).toBeInTheDocument();
    expect(screen.getByText('🔑 시크릿 (3개)')).toBeInTheDocument();
  });
});

describe('a large report', () => {
  const secrets = (n) =>
    Array.from({ length: n }, (_, i) => ({
      file: `f${i}.py`,
      line: 1,
      severity: 'HIGH',
      pattern: 'Generic API Key',
    }));

  it('shows the first findings of a section and more on request; ignoring counts them all', async () => {
    const report = {
      ...findingsReport,
      secrets: { total_findings: 20_000, findings: secrets(20_000) },
    };
    shellWith({ reports: [reportText(report)] });
    const user = userEvent.setup();
    render(<SecurityScanPanel />);
    const title = await screen.findByText('🔑 시크릿 (20000개)');
    const section = title.closest('section');
    const rows = () => section.querySelectorAll('.scan-row');
    expect(rows()).toHaveLength(FIRST_ROWS);
    await user.click(
      within(section).getByRole('button', {
        name: `더 보기 (${FIRST_ROWS}개 · 남은 ${(20_000 - FIRST_ROWS).toLocaleString('ko-KR')}개)`,
      }),
    );
    expect(rows()).toHaveLength(2 * FIRST_ROWS);
    expect(within(section).getByText(`f${2 * FIRST_ROWS - 1}.py:1`)).toBeInTheDocument();

    await user.click(within(rows()[0]).getByTitle('무시'));
    expect(screen.getByText('🔑 시크릿 (19999개)')).toBeInTheDocument();
    expect(rows()).toHaveLength(2 * FIRST_ROWS);
    expect(within(section).queryByText('f0.py:1')).toBeNull();
    expect(within(section).getByText(`f${2 * FIRST_ROWS}.py:1`)).toBeInTheDocument();
  });

  it('a section that fits shows every finding and no button', async () => {
    const report = {
      ...findingsReport,
      secrets: { total_findings: FIRST_ROWS, findings: secrets(FIRST_ROWS) },
    };
    shellWith({ reports: [reportText(report)] });
    render(<SecurityScanPanel />);
    const section = (await screen.findByText(`🔑 시크릿 (${FIRST_ROWS}개)`)).closest('section');
    expect(section.querySelectorAll('.scan-row')).toHaveLength(FIRST_ROWS);
    expect(within(section).queryByRole('button', { name: /더 보기/ })).toBeNull();
  });
});

describe('a huge text in a finding', () => {
  // Two parts and a bit, its end marked.
  const pattern = `${'AKIAIOSFODNN7EXAMPLE '.repeat(Math.ceil((2 * TEXT_PART) / 21))}끝`;
  const report = {
    ...findingsReport,
    secrets: {
      total_findings: 2,
      findings: [
        { file: 'a.py', line: 1, severity: 'HIGH', pattern },
        { file: 'b.py', line: 2, severity: 'LOW', pattern: 'Generic API Key' },
      ],
    },
  };

  it('is drawn cut; its whole text opens in a box a part at a time and closes again', async () => {
    shellWith({ reports: [reportText(report)] });
    const user = userEvent.setup();
    render(<SecurityScanPanel />);
    const row = (await screen.findByText('a.py:1')).closest('.scan-row');
    const detail = row.querySelector('.scan-row-detail');
    expect(detail.firstChild.textContent).toBe(`${pattern.slice(0, SHOWN_CHARS)}…`);
    // A text that fits has no control.
    const other = screen.getByText('b.py:2').closest('.scan-row');
    expect(within(other).queryByRole('button', { name: /전체 보기/ })).toBeNull();

    const open = within(row).getByRole('button', {
      name: `전체 보기 (${pattern.length.toLocaleString('ko-KR')}자)`,
    });
    await user.click(open);
    const box = await within(row).findByTestId('full-text');
    const parts = () => box.querySelectorAll('.scan-full-part');
    await waitFor(() => expect(parts()).toHaveLength(1));
    expect(parts()[0].textContent).toBe(pattern.slice(0, TEXT_PART));

    for (let read = 1; read < 3; read += 1) {
      const rest = pattern.length - read * TEXT_PART;
      await user.click(
        within(box).getByRole('button', {
          name: `계속 보기 (남은 ${rest.toLocaleString('ko-KR')}자)`,
        }),
      );
      await waitFor(() => expect(parts()).toHaveLength(read + 1));
    }
    expect([...parts()].map((p) => p.textContent).join('')).toBe(pattern);
    expect(within(box).queryByRole('button', { name: /계속 보기/ })).toBeNull();

    await user.click(within(row).getByRole('button', { name: '접기' }));
    expect(within(row).queryByTestId('full-text')).toBeNull();
    expect(open).toHaveAttribute('aria-expanded', 'false');
  });

  it('says where it was read: in the page where no worker can run', async () => {
    shellWith({ reports: [reportText(report)] });
    render(<SecurityScanPanel />);
    await screen.findByText('a.py:1');
    expect(screen.getByTestId('security-scan')).toHaveAttribute('data-read-by', 'page');
  });
});
