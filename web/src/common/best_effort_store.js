// Local-storage writes that only mirror or cache what is kept elsewhere (the settings file, the
// backend, the page's own memory): a storage that is full, or refuses writes, must never stop the
// save, the sign-in or the send that makes them. The conversation list is no such copy and has
// its own handling of a full storage.

// Yields whether the value was stored; a refusal is written to the console under `what`.
export function storeBestEffort(key, value, what, storage = null) {
  try {
    (storage ?? globalThis.localStorage).setItem(key, value);
    return true;
  } catch (err) {
    console.warn(what, err?.message ?? err);
    return false;
  }
}
