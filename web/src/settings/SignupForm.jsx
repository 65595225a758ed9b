// Sign-up form: the two password requirements gate the button; name and e-mail are not checked here.
import { useState } from 'react';
import { signup } from '../backend/client.js';
import { AuthError, Field, SubmitButton, SwitchLink } from './auth_parts.jsx';

export function passwordRequirements(password, confirmation) {
  return {
    length: password.length >= 6,
    match: password !== '' && confirmation === password,
  };
}

function Requirement({ met, children }) {
  return (
    <div className={`requirement${met ? ' met' : ''}`}>
      <span aria-hidden="true">{met ? '✓' : '•'}</span> {children}
    </div>
  );
}

export default function SignupForm({ onSuccess, onSwitch }) {
  const [username, setUsername] = useState('');
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [confirmation, setConfirmation] = useState('');
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);
  const req = passwordRequirements(password, confirmation);
  const met = req.length && req.match;

  async function submit(event) {
    event.preventDefault();
    if (!met) {
      setError('비밀번호 요구사항을 충족해야 합니다');
      return;
    }
    setError('');
    setBusy(true);
    try {
      await signup(email, username, password);
      onSuccess?.();
    } catch (err) {
      setError(err?.message || 'Signup failed');
    } finally {
      setBusy(false);
    }
  }

  return (
    <form className="auth-form" onSubmit={submit} noValidate>
      <h2>회원가입</h2>
      <AuthError text={error} />
      <Field
        label="사용자명"
        type="text"
        placeholder="사용자명"
        value={username}
        onChange={(e) => setUsername(e.target.value)}
      />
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
        autoComplete="new-password"
      />
      <Requirement met={req.length}>최소 6자</Requirement>
      <Field
        label="비밀번호 확인"
        type="password"
        placeholder="비밀번호 다시 입력"
        value={confirmation}
        onChange={(e) => setConfirmation(e.target.value)}
        autoComplete="new-password"
      />
      <Requirement met={req.match}>비밀번호 일치</Requirement>
      <SubmitButton busy={busy} disabled={!met} text="회원가입" busyText="회원가입 중..." />
      <SwitchLink question="이미 계정이 있으신가요?" label="로그인" onClick={onSwitch} />
    </form>
  );
}
