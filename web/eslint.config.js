// Lint rules of the page: ESLint's recommended set and React's hooks rules, for the sources, the
// component tests, the page tests and the build scripts; the direction of imports between the
// page's folders; and the test rules that catch a test that cannot fail.
import js from '@eslint/js';
import vitest from '@vitest/eslint-plugin';
import importX, { createNodeResolver } from 'eslint-plugin-import-x';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';

export default [
  { ignores: ['dist/', 'node_modules/'] },
  js.configs.recommended,
  {
    files: ['**/*.{js,jsx,mjs}'],
    languageOptions: {
      ecmaVersion: 'latest',
      sourceType: 'module',
      parserOptions: { ecmaFeatures: { jsx: true } },
      globals: { ...globals.browser },
    },
    // A rest pattern that leaves a member out names it without using it.
    rules: { 'no-unused-vars': ['error', { ignoreRestSiblings: true }] },
  },
  {
    files: ['src/**/*.{js,jsx}'],
    ...reactHooks.configs.flat.recommended,
    // The version the build hands to the page (vite.config.js).
    languageOptions: { globals: { __APP_VERSION__: 'readonly' } },
  },
  {
    // The frame (app/) puts the views of the other folders together, and only the page's entry
    // (main.jsx) and the test harness (test/), which renders the whole frame, import it: a view
    // or a shared module that reached into the frame would tie the folders in a knot. Shared
    // pieces live in common/. No module imports itself back through others either.
    files: ['src/**/*.{js,jsx}'],
    plugins: { 'import-x': importX },
    settings: { 'import-x/resolver-next': [createNodeResolver()] },
    rules: {
      'import-x/no-cycle': 'error',
      'import-x/no-restricted-paths': [
        'error',
        {
          basePath: import.meta.dirname,
          zones: [
            {
              target: 'src/!(app|test)/**',
              from: 'src/app',
              message: 'Only the frame imports from app/: move what is shared to common/.',
            },
          ],
        },
      ],
    },
  },
  {
    files: ['e2e/**', 'scripts/**', 'vite.config.js', 'eslint.config.js'],
    languageOptions: { globals: { ...globals.node } },
  },
  {
    files: ['src/**/*.test.{js,jsx}', 'src/test/**'],
    languageOptions: { globals: { ...globals.node } },
  },
  {
    // A test states its expectations as such: one without any cannot fail, and one that expects
    // only in some rows of its table (or only on some branch) passes where it should not.
    files: ['src/**/*.test.{js,jsx}'],
    plugins: { vitest },
    rules: {
      'vitest/expect-expect': 'error',
      'vitest/no-conditional-expect': 'error',
    },
  },
];
