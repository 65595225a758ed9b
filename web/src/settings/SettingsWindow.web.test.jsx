// The settings window in web mode (no desktop shell).
import { describe, expect, it, vi } from 'vitest';
import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import SettingsWindow from './SettingsWindow.jsx';
import { stubBackend } from '../test/backend_double.js';
import { settingsRow as row } from '../test/settings_rows.js';
import { startEachTestSignedOut } from '../test/signed_out_start.js';

startEachTestSignedOut();

describe('without the desktop shell', () => {
  it('applying still shows the saved status, writes modelType and hands the object over', async () => {
    localStorage.setItem('modelType', 'Halvetra');
    stubBackend();
    const user = userEvent.setup();
    const onSaved = vi.fn();
    render(<SettingsWindow onSaved={onSaved} onClose={() => {}} />);
    await user.click(screen.getByRole('button', { name: '설정 저장' }));
    await screen.findByText('✅ 설정이 저장되었습니다.');
    expect(localStorage.getItem('modelType')).toBe('Halvetra');
    expect(onSaved).toHaveBeenCalledWith(
      expect.objectContaining({ modelType: 'Halvetra', userName: 'Minji', userEmail: '' }),
    );
  });

  it('the hardware page says the report cannot be loaded', async () => {
    stubBackend();
    const user = userEvent.setup();
    render(<SettingsWindow onSaved={() => {}} onClose={() => {}} />);
    await user.click(row('하드웨어 정보 (NPU/ANE)'));
    expect(await screen.findByText('NPU 정보를 불러올 수 없습니다.')).toBeInTheDocument();
  });
});
