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

// The shell's script-interface modules that every start in the desktop window loads (command
// calls and events for the bridge, the credential store for the login token) stay chunks of their
// own, loaded on demand, but are fetched with the page: each would otherwise be a round trip of
// its own after the bundle has run, on the way to the first screen.
const START_CHUNKS = ['/src/shell/invoke.js', '/src/shell/event.js', '/src/shell/credential.js'];

function preloadStartChunks() {
  return {
    name: 'ulvo-preload-start-chunks',
    apply: 'build',
    transformIndexHtml: {
      order: 'post',
      handler(html, { bundle }) {
        return Object.values(bundle ?? {})
          .filter(
            (chunk) =>
              chunk.type === 'chunk' &&
              !chunk.isEntry &&
              (chunk.moduleIds ?? []).some((id) => START_CHUNKS.some((path) => id.endsWith(path))),
          )
          .map((chunk) => ({
            tag: 'link',
            attrs: { rel: 'modulepreload', crossorigin: true, href: `/${chunk.fileName}` },
            injectTo: 'head',
          }));
      },
    },
  };
}

export default defineConfig({
  plugins: [react(), preloadStartChunks()],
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
