// The hub's tabs: order, colours, the opening tab, discarding panels on a switch, closing.
import { describe, expect, it, vi } from 'vitest';
import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import SecurityHub from './SecurityHub.jsx';
import { installFakeShell } from '../test/fake_shell.js';
import { findingsReport, reportText } from '../test/security_reports.js';

function hubShell() {
  installFakeShell({
    commands: {
      load_security_report: () => reportText(findingsReport),
      execute_terminal_command: ({ command }) => `out of ${command}`,
    },
  });
}

const tabs = () => screen.getAllByRole('tab');

describe('the security hub', () => {
  it('shows three tabs in order, the first selected, drawn in its colour', async () => {
    hubShell();
    render(<SecurityHub />);
    expect(tabs().map((t) => t.textContent)).toEqual(['보안 스캔', '통합 터미널', '로그 모니터']);
    expect(tabs()[0]).toHaveAttribute('aria-selected', 'true');
    expect(tabs()[0]).toHaveStyle({
      color: '#34c759',
      fontWeight: '700',
      borderBottomColor: '#34c759',
    });
    expect(tabs()[1]).not.toHaveStyle({ color: '#94a3b8' });
    expect(await screen.findByTestId('security-scan')).toBeInTheDocument();
    expect(screen.queryByTitle('닫기')).toBeNull(); // no close button without onClose
  });

  it.each([
    ['security', 'security-scan', '#34c759'],
    ['terminal', 'terminal', '#94a3b8'],
    ['logs', 'log-monitor', '#f97316'],
    ['unknown', 'security-scan', '#34c759'],
  ])('opens on tab %s when asked', (initialTab, panel, colour) => {
    hubShell();
    render(<SecurityHub initialTab={initialTab} />);
    expect(screen.getByTestId(panel)).toBeInTheDocument();
    expect(tabs().filter((t) => t.getAttribute('aria-selected') === 'true')).toHaveLength(1);
    expect(screen.getByRole('tab', { selected: true })).toHaveStyle({ color: colour });
  });

  it('keeps only the selected panel: a switch discards terminal lines, coming back reloads the report', async () => {
    const loads = [];
    installFakeShell({
      commands: {
        load_security_report: () => new Promise((resolve) => loads.push(resolve)),
        execute_terminal_command: ({ command }) => `out of ${command}`,
      },
    });
    const user = userEvent.setup();
    render(<SecurityHub />);
    await act(async () => loads[0](reportText(findingsReport)));
    expect(await screen.findByText('45/100')).toBeInTheDocument();
    await user.click(screen.getByRole('tab', { name: '통합 터미널' }));
    expect(screen.queryByTestId('security-scan')).toBeNull();
    await user.type(screen.getByPlaceholderText('명령어 입력...'), 'pwd{Enter}');
    expect(await screen.findByText('out of pwd')).toBeInTheDocument();
    await user.click(screen.getByRole('tab', { name: '로그 모니터' }));
    expect(screen.queryByTestId('terminal')).toBeNull();
    await user.click(screen.getByRole('tab', { name: '통합 터미널' }));
    expect(screen.queryByText('out of pwd')).toBeNull();
    // A fresh panel: nothing shown until its own load answers.
    await user.click(screen.getByRole('tab', { name: '보안 스캔' }));
    expect(screen.getByText(/스캔 결과가 없습니다/)).toBeInTheDocument();
    expect(loads).toHaveLength(2);
    await act(async () => loads[1](reportText(findingsReport)));
    expect(await screen.findByText('45/100')).toBeInTheDocument();
  });

  it('switching away from the logs ends their timer', async () => {
    hubShell();
    vi.useFakeTimers();
    try {
      render(<SecurityHub initialTab="logs" />);
      expect(vi.getTimerCount()).toBe(1);
      screen.getByRole('tab', { name: '통합 터미널' }).click();
      await vi.waitFor(() => expect(screen.queryByTestId('log-monitor')).toBeNull());
      expect(vi.getTimerCount()).toBe(0);
    } finally {
      vi.useRealTimers();
    }
  });

  it('the close button calls onClose', async () => {
    hubShell();
    const onClose = vi.fn();
    const user = userEvent.setup();
    render(<SecurityHub onClose={onClose} />);
    await user.click(screen.getByTitle('닫기'));
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});
