// One way to turn any failure into the text shown to the user: the shell rejects with a plain
// string, the backend client and the page throw Error objects, and a few callers pass other values.
export function failureText(failure) {
  if (typeof failure === 'string') return failure;
  if (failure instanceof Error) return failure.message;
  if (failure && typeof failure === 'object' && typeof failure.message === 'string')
    return failure.message;
  if (failure === undefined || failure === null) return '알 수 없는 오류';
  try {
    return typeof failure === 'object' ? JSON.stringify(failure) : String(failure);
  } catch {
    return String(failure);
  }
}
