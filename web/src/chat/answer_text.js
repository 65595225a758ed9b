// Reading an answer for display: marker lines out, the JSON content rule, the patch and app-control
// blocks, and the tag lines that are not shown.
import { jsonTextNesting, MAX_NESTING } from '../common/outside_data.js';

const MARKER_PREFIXES = ['[TOKEN_UPDATE:', '[TOKENS_FINAL:'];
const HIDDEN_PREFIXES = ['[MCP Server]', '[Router]', '[AWS]', '[검색 제공자]', '[포트 번호]'];
export const PATCH_MARKER = '<<<< SEARCH';
export const APP_CONTROL_MARKER = '<<<< APP_CONTROL';

const dropLines = (text, prefixes) =>
  text
    .split('\n')
    .filter((line) => !prefixes.some((prefix) => line.startsWith(prefix)))
    .join('\n');

// An answer that is the JSON text of an object with a non-empty `content` and `tokens` stands for
// its `content`. One nested too deep to turn into text (a list kept from an older version) is
// shown as it stands.
export function jsonContent(answer) {
  if (!/^\s*\{/.test(answer) || jsonTextNesting(answer) > MAX_NESTING) return null;
  let parsed;
  try {
    parsed = JSON.parse(answer);
  } catch {
    return null;
  }
  if (parsed === null || typeof parsed !== 'object' || Array.isArray(parsed)) return null;
  return parsed.content && parsed.tokens ? String(parsed.content) : null;
}

// The first app-control block's script: after the marker, white space and at most one line feed,
// up to an optional line feed before ">>>>"; empty without a closing ">>>>".
export function appControlScript(text) {
  const match = /<<<< APP_CONTROL\s*\n?([\s\S]*?)\n?>>>>/.exec(text);
  return match ? match[1].trim() : '';
}

// Yields {text (what the actions get), shown (what is displayed), hasPatch, hasAppControl, script}.
export function readAnswer(answer) {
  const raw = String(answer ?? '');
  const text = jsonContent(raw) ?? dropLines(raw, MARKER_PREFIXES);
  const hasAppControl = text.includes(APP_CONTROL_MARKER);
  return {
    text,
    shown: dropLines(text, HIDDEN_PREFIXES).trim(),
    hasPatch: text.includes(PATCH_MARKER),
    hasAppControl,
    script: hasAppControl ? appControlScript(text) : '',
  };
}

export const BLOCK_LINES = 40;

// The shown text in blocks of BLOCK_LINES lines. Every block but the last keeps the line feed that
// ends its last line, so the blocks together hold exactly the shown text.
export function answerBlocks(shown) {
  const lines = shown.split('\n');
  const blocks = [];
  for (let i = 0; i < lines.length; i += BLOCK_LINES) {
    const last = i + BLOCK_LINES >= lines.length;
    blocks.push(lines.slice(i, i + BLOCK_LINES).join('\n') + (last ? '' : '\n'));
  }
  return blocks;
}
