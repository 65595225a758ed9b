// The heights that the blocks of a long text (an answer, a pasted question) are taken for until the
// web view lays them out, and End and Home that go to the end and the start of the chat at once.
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { guessHeight, measureFont } from './block_heights.js';
import { afterNextPaint } from '../common/after_paint.js';

// A change of the text's width (the window resized, the sidebar's transition, which changes it
// every frame) is taken once it has settled.
const WIDTH_SETTLES_MS = 150;
// The guesses are worked out in slices of about this many characters, one task each, so that a
// click on the page waits for no more than one.
const SLICE_CHARS = 100_000;

// The widths of each font a long text is drawn in (the answer's and the question's), measured once.
const measuredFonts = new Map();

function fontOf(element) {
  const style = getComputedStyle(element);
  const key = `${style.font}|${style.lineHeight}|${style.letterSpacing}|${style.wordSpacing}`;
  if (!measuredFonts.has(key)) measuredFonts.set(key, measureFont(element));
  return measuredFonts.get(key);
}

// The heights of `blocks` in `element`, worked out after the next paint in slices; `done` gets
// them. Answers a function that stops the work.
function guessAfterPaint(element, blocks, done) {
  let timer;
  const cancelPaint = afterNextPaint(() => {
    const width = element.getBoundingClientRect().width;
    if (!(width > 0)) return;
    const font = fontOf(element);
    const heights = [];
    const slice = () => {
      let chars = 0;
      while (heights.length < blocks.length && chars < SLICE_CHARS) {
        const block = blocks[heights.length];
        heights.push(guessHeight(block, font, width));
        chars += block.length;
      }
      if (heights.length < blocks.length) timer = setTimeout(slice);
      else done(heights, width);
    };
    slice();
  });
  return () => {
    cancelPaint();
    clearTimeout(timer);
  };
}

// Keys that take what scrolls away from its end.
const AWAY_FROM_THE_END = new Set(['Home', 'PageUp', 'ArrowUp']);

// End and Home taken here: every long text in the chat (a question and its answer) follows the key,
// while the first of them moves the view.
const endsTakenHere = new WeakSet();

// Whether a key is one the page reads as a scroll of the chat's box: not typed into a field, not
// taken by another handler, no modifier, and from inside the box or the page's body.
function scrollKeyOf(event, box) {
  if (event.defaultPrevented && !endsTakenHere.has(event)) return false;
  if (event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return false;
  const { target } = event;
  if (target.closest?.('input, textarea, select, [contenteditable]')) return false;
  return target === document.body || box.contains(target);
}

function scrollBoxOf(element) {
  for (let box = element.parentElement; box; box = box.parentElement) {
    const { overflowY } = getComputedStyle(box);
    if (overflowY === 'auto' || overflowY === 'scroll') return box;
  }
  return null;
}

function atTheEnd(box) {
  return box.scrollTop > 0 && box.scrollHeight - box.clientHeight - box.scrollTop <= 1;
}

// The heights that the blocks of a long text are taken for until laid out, from its lines as the
// text's width wraps them; worked out after the text is painted, so showing it waits for nothing.
// End pressed meanwhile (or the view at the end when they come) takes the view to the end of the
// text as guessed: it was sent to the end of the text as taken before, which the guesses move.
export function useGuessedHeights(textRef, blocks) {
  const [guesses, setGuesses] = useState(null);
  const [width, setWidth] = useState(null);
  const guessedWidth = useRef(null);
  const wantsTheEnd = useRef(false);
  const long = blocks.length > 1;
  useEffect(() => {
    const element = textRef.current;
    if (!long || !element || typeof ResizeObserver === 'undefined') return undefined;
    let timer;
    const observer = new ResizeObserver(() => {
      clearTimeout(timer);
      timer = setTimeout(() => {
        const now = element.getBoundingClientRect().width;
        if (now !== guessedWidth.current) setWidth(now);
      }, WIDTH_SETTLES_MS);
    });
    observer.observe(element);
    return () => {
      observer.disconnect();
      clearTimeout(timer);
    };
  }, [textRef, long]);
  useEffect(() => {
    const element = textRef.current;
    if (!long || !element) return undefined;
    wantsTheEnd.current = false;
    const box = scrollBoxOf(element);
    // End and Home go to the end and the start at once: the web view's own animated scroll stops
    // where it has got to when the key is let go, which is short of the end of a long answer.
    const onKey = (event) => {
      if (!box || !scrollKeyOf(event, box)) return;
      if ((event.key === 'End' || event.key === 'Home') && !endsTakenHere.has(event)) {
        endsTakenHere.add(event);
        event.preventDefault();
        box.scrollTop = event.key === 'End' ? box.scrollHeight : 0;
      }
      if (event.key === 'End') wantsTheEnd.current = true;
      else if (AWAY_FROM_THE_END.has(event.key)) wantsTheEnd.current = false;
    };
    const onWheel = (event) => {
      if (event.deltaY < 0) wantsTheEnd.current = false;
    };
    window.addEventListener('keydown', onKey);
    window.addEventListener('wheel', onWheel, { passive: true });
    const cancel = guessAfterPaint(element, blocks, (heights, laidOut) => {
      guessedWidth.current = laidOut;
      const toTheEnd = wantsTheEnd.current || (box !== null && atTheEnd(box));
      setGuesses((was) =>
        was?.blocks === blocks && was.width === laidOut
          ? was
          : { blocks, width: laidOut, heights, toTheEnd },
      );
    });
    return () => {
      cancel();
      window.removeEventListener('keydown', onKey);
      window.removeEventListener('wheel', onWheel);
    };
  }, [textRef, blocks, long, width]);
  useLayoutEffect(() => {
    const box = guesses?.toTheEnd ? scrollBoxOf(textRef.current) : null;
    if (box) box.scrollTop = box.scrollHeight;
  }, [textRef, guesses]);
  return guesses?.blocks === blocks ? guesses.heights : null;
}
