// The heights that a long text's blocks of lines are taken for until the web view lays them out
// (content-visibility: auto). Forty lines that wrap are far taller than forty lines, and End, or
// the scroll bar dragged to its end, lands on the guessed height: a guess short of the real one
// leaves the view short of the last line once the blocks there are laid out. Each line is wrapped
// here as the web view wraps it (pre-wrap, break-word), with the font's measured widths.

// A little over the wrapped height, and a line more (a short block, the last one most often, is
// not otherwise guessed over by a row it may wrap into): a block that turns out shorter than
// guessed only brings the end nearer, and the view stays at it.
export const GUESS_MARGIN = 1.04;

const TAB_SPACES = 8;

// Hangul syllables and jamo.
function isHangul(code) {
  return (code >= 0xac00 && code <= 0xd7a3) || (code >= 0x1100 && code <= 0x11ff);
}

// Characters drawn about a square wide (CJK, Hangul, fullwidth forms); each may end a row.
function isWide(code) {
  return (
    isHangul(code) ||
    (code >= 0x2e80 && code <= 0xa4cf) ||
    (code >= 0xf900 && code <= 0xfaff) ||
    (code >= 0xfe30 && code <= 0xfe4f) ||
    (code >= 0xff00 && code <= 0xff60) ||
    (code >= 0xffe0 && code <= 0xffe6)
  );
}

// font: {ascii: widths of the codes 0-127, hangul, wide, other, emoji, lineHeight}, in px.
function widthOf(code, font) {
  if (code < 128) return font.ascii[code];
  if (isHangul(code)) return font.hangul;
  if (isWide(code)) return font.wide;
  // A pair of surrogates is one picture (an emoji, mostly): its first half carries the width.
  if (code >= 0xd800 && code <= 0xdbff) return font.emoji;
  if (code >= 0xdc00 && code <= 0xdfff) return 0;
  return font.other;
}

// The rows a block's lines take in a box `width` px wide (the lines joined by line feeds; a final
// line feed closes the last line and opens none): white space stays and may hang past the edge,
// rows break after white space and around wide characters, and a run longer than a row is broken
// anywhere.
export function blockRows(text, font, width) {
  let rows = 0;
  let x = 0;
  let run = 0;
  const place = (w) => {
    if (w === 0) return;
    if (x + w <= width) {
      x += w;
      return;
    }
    if (x > 0) rows += 1;
    const full = Math.max(Math.ceil(w / width) - 1, 0);
    rows += full;
    x = w - full * width;
  };
  const space = font.ascii[32];
  const length = text.endsWith('\n') ? text.length - 1 : text.length;
  for (let i = 0; i <= length; i += 1) {
    const code = i < length ? text.charCodeAt(i) : 10;
    if (code === 10) {
      place(run);
      rows += 1;
      x = 0;
      run = 0;
    } else if (code === 32 || code === 9) {
      place(run);
      run = 0;
      x += code === 9 ? TAB_SPACES * space : space;
    } else if (code < 128) {
      run += font.ascii[code];
    } else if (isWide(code)) {
      place(run);
      run = 0;
      place(widthOf(code, font));
    } else {
      run += widthOf(code, font);
    }
  }
  return rows;
}

// The guessed height in px of a block in a box `width` px wide.
export function guessHeight(block, font, width) {
  return Math.ceil((blockRows(block, font, width) * GUESS_MARGIN + 1) * font.lineHeight);
}

// The widths of the font that `element`'s text is drawn in, measured in the element (hidden, off
// the layout) so that they are the web view's own.
export function measureFont(element) {
  const probe = document.createElement('div');
  probe.setAttribute('aria-hidden', 'true');
  probe.style.cssText =
    'position:absolute;visibility:hidden;left:0;top:0;white-space:pre;contain:layout style';
  const samples = [];
  for (let code = 32; code < 127; code += 1) samples.push(String.fromCharCode(code));
  samples.push('가', '中', 'é', '😀', '가\n가');
  const repeat = 16;
  for (const sample of samples) {
    const span = document.createElement('span');
    span.style.cssText = 'display:block;width:max-content';
    span.textContent = sample.includes('\n') ? sample : sample.repeat(repeat);
    probe.append(span);
  }
  element.append(probe);
  const spans = [...probe.children];
  const widths = spans.map((span) => span.getBoundingClientRect().width / repeat);
  const twoLines = spans.at(-1).getBoundingClientRect().height;
  probe.remove();
  const ascii = new Float64Array(128);
  for (let code = 32; code < 127; code += 1) ascii[code] = widths[code - 32];
  const [hangul, wide, other, emoji] = widths.slice(95, 99);
  return { ascii, hangul, wide, other, emoji, lineHeight: twoLines / 2 };
}
