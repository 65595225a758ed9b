// Log-in form: fields are sent as typed (no format checks); the backend decides.
import { useState } from 'react';
import { login } from '../backend/client.js';
import { AuthError, Field, SubmitButton, SwitchLink } from './auth_parts.jsx';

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
      <AuthError text={error} />
      <Field
        label="이메일"
        type="text"
        value={email}
        onChange={(e) => setEmail(e.target.value)}
        autoComplete="username"
      />
      <Field
        label="비밀번호"
        type="password"
        placeholder="최소 6자"
        value={password}
        onChange={(e) => setPassword(e.target.value)}
        autoComplete="current-password"
      />
      <SubmitButton busy={busy} text="로그인" busyText="로그인 중..." />
      <SwitchLink question="계정이 없으신가요?" label="회원가입" onClick={onSwitch} />
    </form>
  );
}
