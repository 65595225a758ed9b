// What the next send takes: the text being typed and the attached files. It lives in the frame, so
// it survives switching between the views.
import { useCallback, useMemo, useRef, useState } from 'react';

export function useComposer() {
  const [inputText, setInputState] = useState('');
  const [attachments, setAttachmentsState] = useState([]);
  // The send and timers read what is typed when they run, not what was typed when they were set.
  const inputRef = useRef(inputText);
  const attachmentsRef = useRef(attachments);

  const setInputText = useCallback((text) => {
    inputRef.current = text;
    setInputState(text);
  }, []);

  const setAttachments = useCallback((list) => {
    attachmentsRef.current = list;
    setAttachmentsState(list);
  }, []);

  // The file picker's choice: one chip per path.
  const attach = useCallback(
    (name, path) => {
      const list = attachmentsRef.current;
      if (!list.some((a) => a.path === path)) setAttachments([...list, { name, path }]);
    },
    [setAttachments],
  );

  const removeAttachment = useCallback(
    (path) => setAttachments(attachmentsRef.current.filter((a) => a.path !== path)),
    [setAttachments],
  );

  const clear = useCallback(() => {
    setInputText('');
    setAttachments([]);
  }, [setInputText, setAttachments]);

  // The end of a send clears the box only while it still holds what was sent: a question typed
  // while the answer was on its way is kept.
  const clearSent = useCallback(
    (sent) => {
      if (inputRef.current.trim() === sent) setInputText('');
    },
    [setInputText],
  );

  const read = useCallback(
    () => ({ inputText: inputRef.current, attachments: attachmentsRef.current }),
    [],
  );

  return useMemo(
    () => ({
      inputText,
      attachments,
      setInputText,
      attach,
      removeAttachment,
      clear,
      clearSent,
      read,
    }),
    [inputText, attachments, setInputText, attach, removeAttachment, clear, clearSent, read],
  );
}
