// One shell word in single quotes: every single quote inside becomes '\'' (close, escaped quote,
// reopen), so sh passes the text on unchanged, backticks, dollars and line feeds included.
export function shellWord(text) {
  return `'${String(text).replaceAll("'", "'\\''")}'`;
}
