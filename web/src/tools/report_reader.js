// The page's side of report reading: requests go to a worker (report_worker.js), or are answered
// in the page itself where workers cannot run (the test environment) or the worker fails to start.
import { reportReading } from './report_reading.js';

function startWorker() {
  try {
    return new Worker(new URL('./report_worker.js', import.meta.url), { type: 'module' });
  } catch (err) {
    console.warn(
      '[SECURITY] 보고서 작업자를 시작하지 못해 화면에서 읽습니다:',
      err?.message ?? err,
    );
    return null;
  }
}

// Yields {ask(request) → Promise of the answer, close()}.
export function createReportReader({
  worker = typeof Worker === 'function' ? startWorker() : null,
} = {}) {
  let inPage = null;
  const answerInPage = (request) => {
    inPage ??= reportReading();
    return inPage(request);
  };
  if (worker === null) {
    return { ask: async (request) => answerInPage(request), close: () => {} };
  }

  let nextId = 1;
  const pending = new Map(); // id → {request, resolve}
  let failed = false;
  worker.onmessage = ({ data }) => {
    pending.get(data.id)?.resolve(data.answer);
    pending.delete(data.id);
  };
  // A worker that cannot run: what it was asked, and everything after, is answered in the page.
  worker.onerror = (event) => {
    event.preventDefault?.();
    console.warn('[SECURITY] 보고서 작업자 오류, 화면에서 읽습니다:', event.message ?? event);
    failed = true;
    worker.terminate();
    for (const { request, resolve } of pending.values()) resolve(answerInPage(request));
    pending.clear();
  };
  return {
    ask(request) {
      if (failed) return Promise.resolve(answerInPage(request));
      return new Promise((resolve) => {
        const id = nextId;
        nextId += 1;
        pending.set(id, { request, resolve });
        worker.postMessage({ id, request });
      });
    },
    close() {
      worker.terminate();
      pending.clear();
    },
  };
}
