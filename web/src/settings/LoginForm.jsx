// Log-in form: fields are sent as typed (no format checks); the backend decides.
import React, { useState } from 'react';
import { login } from '../backend/client.js';

export default function LoginForm({ onSuccess, onSwitch }) {
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);

  async function submit(event) {
    event.preventDefault();
    setError('');
    setBusy(true);
    try {
      await login(email, password);
      onSuccess?.();
    } catch (err) {
      const text = err?.message || 'Login failed';
      setError(text);
      console.error('[LOGIN] Error:', text);
    } finally {
      setBusy(false);
    }
  }

  return (
    <form className="auth-form" onSubmit={submit} noValidate>
      <h2>로그인</h2>
      {error && (
        <div className="auth-error" role="alert">
          {error}
        </div>
      )}
      <label>
        이메일
        <input type="text" value={email} onChange={(e) => setEmail(e.target.value)} autoComplete="username" />
      </label>
      <label>
        비밀번호
        <input
          type="password"
          placeholder="최소 6자"
          value={password}
          onChange={(e) => setPassword(e.target.value)}
          autoComplete="current-password"
        />
      </label>
      <button type="submit" className="auth-submit" disabled={busy}>
        {busy ? (
          <>
            <span className="spinner" aria-hidden="true" /> 로그인 중...
          </>
        ) : (
          '로그인'
        )}
      </button>
      <p className="auth-switch">
        계정이 없으신가요?{' '}
        <button type="button" className="link-button" onClick={onSwitch}>
          회원가입
        </button>
      </p>
    </form>
  );
}
