// What the next send takes: the text being typed and the attached files. It lives in the frame, so
// it survives switching between the views, but as a small store of its own rather than frame
// state: only the input area subscribes to it, so a keystroke renders the input area alone,
// whatever the length of the conversation list or of the conversation shown.
import { useCallback, useEffect, useState, useSyncExternalStore } from 'react';
import { afterNextPaint } from '../common/after_paint.js';

export function createComposer() {
  let state = { inputText: '', attachments: [] };
  const listeners = new Set();
  const update = (changes) => {
    state = { ...state, ...changes };
    listeners.forEach((listener) => listener());
  };

  return {
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    // What is typed and attached now: the send and timers read it when they run.
    read: () => state,
    setInputText: (text) => update({ inputText: text }),
    // The file picker's choice: one chip per path.
    attach(name, path) {
      if (!state.attachments.some((a) => a.path === path))
        update({ attachments: [...state.attachments, { name, path }] });
    },
    removeAttachment: (path) =>
      update({ attachments: state.attachments.filter((a) => a.path !== path) }),
    clear: () => update({ inputText: '', attachments: [] }),
    // The end of a send clears the box only while it still holds what was sent: a question typed
    // while the answer was on its way is kept.
    clearSent(sent) {
      if (state.inputText.trim() === sent) update({ inputText: '' });
    },
  };
}

// The frame's composer: one per frame, the same object for its whole life.
export function useComposer() {
  const [composer] = useState(createComposer);
  return composer;
}

// {inputText, attachments}, rendering the caller on each change.
export function useComposerState(composer) {
  return useSyncExternalStore(composer.subscribe, composer.read);
}

// From this length on, a text put into the box from outside reaches it after the next frame.
export const LONG_BOX_TEXT = 100000;

// What the text box shows of the composer's text, and the box's own change handler. The web view
// lays out the whole text of a text box, however little of it is on screen: for a pasted file (a
// megabyte) that takes far longer than a frame. A long text put in from outside (the question of a
// selected conversation) therefore reaches the box after the frame that shows the conversation;
// meanwhile the box still shows what it held and is read-only (`waiting`), so no key goes into a
// text about to be replaced. What the user typed or pasted is in the box already and stays direct.
export function useBoxText(text, setText) {
  const [typed, setTyped] = useState(text);
  const [box, setBox] = useState(text);
  const direct = text.length < LONG_BOX_TEXT || text === typed;
  // Kept in step while direct, so that a long text put in later waits behind what the box shows.
  if (direct && box !== text) setBox(text);
  useEffect(() => {
    if (direct) return undefined;
    return afterNextPaint(() => setBox(text));
  }, [text, direct]);
  const onChange = useCallback(
    (value) => {
      setTyped(value);
      setText(value);
    },
    [setText],
  );
  const shown = direct ? text : box;
  return { shown, waiting: shown !== text, onChange };
}
