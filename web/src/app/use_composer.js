// What the next send takes: the text being typed and the attached files. It lives in the frame, so
// it survives switching between the views, but as a small store of its own rather than frame
// state: only the input area subscribes to it, so a keystroke renders the input area alone,
// whatever the length of the conversation list or of the conversation shown.
import { useState, useSyncExternalStore } from 'react';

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
