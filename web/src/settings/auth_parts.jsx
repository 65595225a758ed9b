// The pieces the log-in and sign-up forms share: labelled fields, the error line, the submit
// button with its busy state and the link to the other form.

export function Field({ label, ...input }) {
  return (
    <label>
      {label}
      <input {...input} />
    </label>
  );
}

export function AuthError({ text }) {
  if (!text) return null;
  return (
    <div className="auth-error" role="alert">
      {text}
    </div>
  );
}

export function SubmitButton({ busy, disabled, text, busyText }) {
  return (
    <button type="submit" className="auth-submit" disabled={busy || disabled}>
      {busy ? (
        <>
          <span className="spinner" aria-hidden="true" /> {busyText}
        </>
      ) : (
        text
      )}
    </button>
  );
}

export function SwitchLink({ question, label, onClick }) {
  return (
    <p className="auth-switch">
      {question}{' '}
      <button type="button" className="link-button" onClick={onClick}>
        {label}
      </button>
    </p>
  );
}
