// Reads that a returning user's start waits for (the stored token, the settings), begun as soon as
// the bridge is there rather than from the first render's effects: their round trips to the shell
// then run while the page's first render is being built.
const pending = new Map();

// Begins `read()` under `name` unless it is already under way.
export function beginEarly(name, read) {
  if (pending.has(name)) return;
  // A read that throws at once fails as its promise, as a read taken later would.
  const started = new Promise((resolve) => {
    resolve(read());
  });
  // Its failure is the taker's to report; none is reported before it is taken.
  started.catch(() => {});
  pending.set(name, started);
}

// The read begun under `name`, taken once; a read of its own when none was begun or it was taken.
export function takeEarly(name, read) {
  const started = pending.get(name);
  pending.delete(name);
  return started ?? read();
}
