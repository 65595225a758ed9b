// The whole frame, signed in as a returning user, against a fetch double of the backend.
import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import App from '../app/App.jsx';
import { storeToken } from '../backend/token_store.js';
import { stubBackend } from './backend_double.js';

export const KIM = { username: 'kim', email: 'kim@example.com' };

// routes: as stubBackend takes them. Yields the recorded requests and a user-event session.
// A cached user already stored is kept (a test may have filled the storage after it).
export async function renderSignedInApp(routes = {}) {
  await storeToken('tok');
  if (localStorage.getItem('auth_user') === null)
    localStorage.setItem('auth_user', JSON.stringify(KIM));
  const requests = stubBackend(routes);
  const user = userEvent.setup();
  render(<App />);
  // A history filled near the storage's limit takes a busy machine seconds to read.
  await screen.findByTestId('sidebar', {}, { timeout: 10_000 });
  return { requests, user };
}
