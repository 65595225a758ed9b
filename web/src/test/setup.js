// Test set-up shared by every component test: DOM matchers, a clean DOM and clean storage per test.
import '@testing-library/jest-dom/vitest';
import { cleanup } from '@testing-library/react';
import { afterEach, beforeEach } from 'vitest';
import { preloadAllViews } from '../app/lazy_views.js';

// The frame's views come in chunks of their own, which a page loads when first shown; component
// tests render them as once their chunks have arrived. Before each test rather than once before
// the file: a file's own set-up (a fake shell, its mocks) comes first.
beforeEach(() => preloadAllViews());

afterEach(() => {
  cleanup();
  localStorage.clear();
  delete window.webkit;
  delete window.__ULVO_SHELL__;
  delete window.__ULVO_DEBUG__;
});
