// The sign-in gate: log-in first, with a link to sign-up and back.
import { useEffect, useState } from 'react';
import LoginForm from './LoginForm.jsx';
import SignupForm from './SignupForm.jsx';
import { MARKS, markPainted } from '../common/start_marks.js';

export default function AuthGate({ onSuccess }) {
  const [form, setForm] = useState('login');
  useEffect(() => markPainted(MARKS.signInForm), []);
  return (
    <div className="auth-gate">
      <div className="auth-card view-fade">
        <img className="auth-logo" src="/app-logo.png" alt="" />
        {form === 'login' ? (
          <LoginForm onSuccess={onSuccess} onSwitch={() => setForm('signup')} />
        ) : (
          <SignupForm onSuccess={onSuccess} onSwitch={() => setForm('login')} />
        )}
      </div>
    </div>
  );
}
