// Build of the embedded page (web/dist) and the component test set-up.
import { readFileSync } from 'node:fs';
import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';

// The version shown in the about box: the project's, handed over by the CMake build; a build of
// the page alone takes package.json's, which a test keeps equal to it.
const packageVersion = JSON.parse(
  readFileSync(new URL('./package.json', import.meta.url), 'utf8'),
).version;
const version = process.env.ULVO_VERSION || packageVersion;

export default defineConfig({
  plugins: [react()],
  define: { __APP_VERSION__: JSON.stringify(version) },
  base: '/',
  // The development page source of the desktop shell.
  server: { host: '127.0.0.1', port: 1420, strictPort: true },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    // The shell serves the files from a table inside the executable: keep file names stable and
    // short, and skip source maps there.
    assetsDir: 'assets',
    sourcemap: false,
  },
  test: {
    environment: 'jsdom',
    include: ['src/**/*.test.{js,jsx}'],
    setupFiles: ['src/test/setup.js'],
    restoreMocks: true,
    // Threads start faster than forked workers on a busy machine, where forks time out starting.
    pool: 'threads',
    unstubGlobals: true,
    // The suites share a busy machine with the C++ build and the GUI tests: a first render, or a
    // hook importing the whole frame, can take many seconds under load without any fault.
    testTimeout: 20000,
    hookTimeout: 60000,
  },
});
