// Test set-up shared by every component test: DOM matchers, a clean DOM and clean storage per test.
import '@testing-library/jest-dom/vitest';
import { cleanup } from '@testing-library/react';
import { afterEach } from 'vitest';

afterEach(() => {
  cleanup();
  localStorage.clear();
  delete window.webkit;
  delete window.__ULVO_SHELL__;
  delete window.__ULVO_DEBUG__;
});
