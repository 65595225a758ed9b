// How a download the page started has ended. Inside the shell the native side tells it with the
// window event "download-ended" ({url, error}: error null when the file is saved); a browser tells
// the page nothing, so there a download counts as handed over once it started.
import { eventHub } from './transport.js';

export const DOWNLOAD_ENDED = 'download-ended';
export const DOWNLOAD_UNCONFIRMED = '다운로드가 끝났는지 확인할 수 없습니다';

// Listen before the download starts: its end may come at once. `ended` resolves when the file is
// saved and rejects with the reason when it is not, or with DOWNLOAD_UNCONFIRMED when no word came
// within `timeoutMs`; `stop` gives up waiting (for a download that never started).
export function watchDownload(url, { timeoutMs }) {
  const hub = eventHub();
  if (!hub) {
    return { ended: Promise.resolve(), stop() {} };
  }
  let id = null;
  let timer = null;
  let settle = () => {};
  const stop = () => {
    if (id !== null) {
      hub.unlisten(id);
      id = null;
    }
    clearTimeout(timer);
    settle = () => {};
  };
  const ended = new Promise((resolve, reject) => {
    settle = (error) => {
      stop();
      if (error === null) resolve();
      else reject(error);
    };
    id = hub.listen(DOWNLOAD_ENDED, ({ payload }) => {
      if (payload?.url !== url) return;
      settle(payload.error == null ? null : String(payload.error));
    });
    timer = setTimeout(() => settle(DOWNLOAD_UNCONFIRMED), timeoutMs);
  });
  return { ended, stop };
}
