// A text of the security report as the panel draws it: cut, with its whole text on request, read
// from the report reader in parts.
import { useCallback, useEffect, useRef, useState } from 'react';
import { useLiveRef } from '../common/use_live_ref.js';

// Scrolled this close to the end of what is shown, the next part is read.
const NEAR_END_PX = 200;

// The whole text at (part, at, field), read a part at a time as the user scrolls to the end of
// what is shown or asks for more. Each part is a block of its own, so drawing one never lays out
// the megabytes shown before it again. readText(address, from) yields a part or null.
export function FullText({ part, at, field, readText }) {
  const [parts, setParts] = useState([]);
  const [rest, setRest] = useState(0);
  const position = useRef({ end: 0, done: false, reading: false });
  const live = useLiveRef();

  const readMore = useCallback(async () => {
    const now = position.current;
    if (now.done || now.reading) return;
    now.reading = true;
    const next = await readText({ part, at, field }, now.end);
    now.reading = false;
    if (!live.current) return;
    if (next === null || next.end <= now.end) {
      now.done = true;
      setRest(0);
      return;
    }
    now.end = next.end;
    now.done = next.end >= next.total;
    setParts((shown) => [...shown, next.text]);
    setRest(next.total - next.end);
  }, [readText, part, at, field, live]);

  useEffect(() => {
    readMore();
  }, [readMore]);

  const onScroll = (event) => {
    const box = event.currentTarget;
    if (box.scrollTop + box.clientHeight >= box.scrollHeight - NEAR_END_PX) readMore();
  };

  return (
    <div className="scan-full-text" data-testid="full-text" tabIndex={0} onScroll={onScroll}>
      {parts.map((text, i) => (
        <div className="scan-full-part" key={i}>
          {text}
        </div>
      ))}
      {rest > 0 && (
        <button type="button" className="tool-button scan-full-more" onClick={readMore}>
          {`계속 보기 (남은 ${rest.toLocaleString('ko-KR')}자)`}
        </button>
      )}
    </div>
  );
}

// text as the reader cut it; full: the whole text's length when it was cut, else 0.
export function CutText({ text, full, part, at, field, readText }) {
  const [open, setOpen] = useState(false);
  if (!full) return text;
  return (
    <>
      {`${text}…`}
      <button
        type="button"
        className="scan-text-more"
        aria-expanded={open}
        onClick={() => setOpen((shown) => !shown)}
      >
        {open ? '접기' : `전체 보기 (${full.toLocaleString('ko-KR')}자)`}
      </button>
      {open && <FullText part={part} at={at} field={field} readText={readText} />}
    </>
  );
}
