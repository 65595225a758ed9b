// The password change: checked here first, then sent with the login token; a success reports
// back 2 seconds later so the user can read the message.
import { useEffect, useRef, useState } from 'react';
import { changePassword } from '../backend/client.js';
import { failureText } from '../common/failure_text.js';

export const SUCCESS_DELAY_MS = 2000;

// The first rule that fails, or '' when the three fields may be sent.
export function passwordChangeProblem(current, next, confirmation) {
  if (current === '' || next === '' || confirmation === '') return '모든 필드를 입력해주세요';
  if (next !== confirmation) return '새 비밀번호가 일치하지 않습니다';
  if (next.length < 6) return '새 비밀번호는 최소 6자 이상이어야 합니다';
  return '';
}

export default function ChangePasswordForm({ onSuccess }) {
  const [current, setCurrent] = useState('');
  const [next, setNext] = useState('');
  const [confirmation, setConfirmation] = useState('');
  const [error, setError] = useState('');
  const [success, setSuccess] = useState('');
  const [busy, setBusy] = useState(false);
  const timer = useRef(null);
  const live = useRef(true);
  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
      clearTimeout(timer.current);
    };
  }, []);

  async function submit(event) {
    event.preventDefault();
    setError('');
    setSuccess('');
    setBusy(true);
    const problem = passwordChangeProblem(current, next, confirmation);
    if (problem) {
      setError(problem);
      setBusy(false);
      return;
    }
    try {
      const message = await changePassword(current, next);
      if (!live.current) return;
      setSuccess(message || '비밀번호가 변경되었습니다');
      setCurrent('');
      setNext('');
      setConfirmation('');
      timer.current = setTimeout(() => onSuccess?.(), SUCCESS_DELAY_MS);
    } catch (err) {
      const text = failureText(err) || '비밀번호 변경 실패';
      console.error('[ChangePassword] Error:', text);
      if (live.current) setError(text);
    } finally {
      if (live.current) setBusy(false);
    }
  }

  return (
    <form className="change-password-form" onSubmit={submit} noValidate>
      <h3>🔐 비밀번호 변경</h3>
      {error && (
        <div className="auth-error" role="alert">
          {error}
        </div>
      )}
      {success && (
        <div className="settings-success" role="status">
          {success}
        </div>
      )}
      <label className="settings-field">
        <span className="settings-field-label">현재 비밀번호</span>
        <input
          type="password"
          required
          value={current}
          onChange={(e) => setCurrent(e.target.value)}
          autoComplete="current-password"
        />
      </label>
      <label className="settings-field">
        <span className="settings-field-label">새 비밀번호</span>
        <input
          type="password"
          required
          placeholder="새 비밀번호 (최소 6자)"
          value={next}
          onChange={(e) => setNext(e.target.value)}
          autoComplete="new-password"
        />
      </label>
      <label className="settings-field">
        <span className="settings-field-label">새 비밀번호 확인</span>
        <input
          type="password"
          required
          value={confirmation}
          onChange={(e) => setConfirmation(e.target.value)}
          autoComplete="new-password"
        />
      </label>
      <button type="submit" className="auth-submit" disabled={busy}>
        {busy ? '변경 중...' : '비밀번호 변경'}
      </button>
    </form>
  );
}
