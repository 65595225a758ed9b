// An answer as shown in the answer bubble: plain text (no markup interpreted), and the patch and
// app-control boxes when the answer holds them. The answer is read once per text and drawn in
// blocks of lines: the web view lays out only the blocks on screen, and a later text renders
// only the blocks that changed.
import { memo, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { answerBlocks, readAnswer } from './answer_text.js';
import { appControlAvailability, applyAnswerPatch, runAppControl } from './answer_actions.js';
import { guessHeight, measureFont } from './block_heights.js';
import { afterNextPaint } from '../common/after_paint.js';

// What the box says in place of the Execute button, by what stops app control.
export const APP_CONTROL_NOTES = {
  checking: '설정 확인 중...',
  off: '앱 제어가 꺼져 있습니다. 설정에서 Omni-Control을 켜면 실행할 수 있습니다.',
  'desktop-only': '앱 제어는 데스크톱 애플리케이션에서만 실행할 수 있습니다.',
};

function AppControlBox({ script, onRun }) {
  // Offered only in the desktop window while the settings answer that app control is on.
  const [availability, setAvailability] = useState('checking');
  useEffect(() => {
    let live = true;
    appControlAvailability().then((found) => live && setAvailability(found));
    return () => {
      live = false;
    };
  }, []);
  return (
    <div className="answer-action app-control-box" data-testid="app-control-box">
      <span aria-hidden="true">🍎</span>
      <span>ULVO Omni-Control이 앱 제어 명령을 준비했습니다.</span>
      {availability === 'on' ? (
        <button type="button" className="app-control-button" onClick={() => onRun(script)}>
          명령 실행 (Execute)
        </button>
      ) : (
        <span className="app-control-off" data-testid="app-control-off">
          {APP_CONTROL_NOTES[availability]}
        </span>
      )}
    </div>
  );
}

// height: what the block is taken for until it is laid out (px), or null for the style's own guess.
const AnswerBlock = memo(function AnswerBlock({ text, height }) {
  const style = height ? { containIntrinsicSize: `auto ${height}px` } : undefined;
  return (
    <div className="answer-block" style={style}>
      {text}
    </div>
  );
});

// A change of the text's width (the window resized, the sidebar's transition, which changes it
// every frame) is taken once it has settled.
const WIDTH_SETTLES_MS = 150;
// The guesses are worked out in slices of about this many characters, one task each, so that a
// click on the page waits for no more than one.
const SLICE_CHARS = 100_000;

let measuredFont = null;

function fontOf(element) {
  const style = getComputedStyle(element);
  const key = `${style.font}|${style.lineHeight}|${style.letterSpacing}|${style.wordSpacing}`;
  if (measuredFont?.key !== key) measuredFont = { key, font: measureFont(element) };
  return measuredFont.font;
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

// Whether a key is one the page reads as a scroll of the answer's box: not typed into a field, not
// taken by another handler, no modifier, and from inside the box or the page's body.
function scrollKeyOf(event, box) {
  if (event.defaultPrevented || event.altKey || event.ctrlKey || event.metaKey || event.shiftKey)
    return false;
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

// The heights that the blocks of a long answer are taken for until laid out, from its lines as the
// text's width wraps them; worked out after the answer is painted, so showing it waits for nothing.
// End pressed meanwhile (or the view at the end when they come) takes the view to the end of the
// text as guessed: it was sent to the end of the text as taken before, which the guesses move.
function useGuessedHeights(textRef, blocks) {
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
      if (event.key === 'End' || event.key === 'Home') {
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

export default function AgentResponse({
  text,
  onApplyPatch = applyAnswerPatch,
  onRunAppControl = runAppControl,
}) {
  const answer = useMemo(() => readAnswer(text), [text]);
  const blocks = useMemo(() => answerBlocks(answer.shown), [answer.shown]);
  const textRef = useRef(null);
  const heights = useGuessedHeights(textRef, blocks);
  return (
    <div className="agent-response">
      <div className="answer-text" ref={textRef}>
        {blocks.map((block, i) => (
          <AnswerBlock key={i} text={block} height={heights?.[i] ?? null} />
        ))}
      </div>
      {answer.hasPatch && (
        <div className="answer-action patch-box" data-testid="patch-box">
          <span aria-hidden="true">🔬</span>
          <span>ULVO Quellor가 수술적 패치를 생성했습니다.</span>
          <button type="button" className="patch-button" onClick={() => onApplyPatch(answer.text)}>
            변경 사항 적용
          </button>
        </div>
      )}
      {answer.hasAppControl && <AppControlBox script={answer.script} onRun={onRunAppControl} />}
    </div>
  );
}
