// Values nested far deeper than any recursive walk can go, built without recursion.

// n arrays inside each other, innermost holding `inner`.
export function deepValue(n, inner = 'x') {
  let value = [inner];
  for (let i = 1; i < n; i += 1) value = [value];
  return value;
}

// The JSON text of deepValue(n), written without JSON.stringify (which would recurse).
export function deepJson(n, inner = '"x"') {
  return `${'['.repeat(n)}${inner}${']'.repeat(n)}`;
}

// Deep enough that a recursive walk of a hostile answer or report overflows the stack.
export const HOSTILE_DEPTH = 100_000;
