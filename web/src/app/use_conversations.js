// The conversation list and the selected conversation: loading, selecting, deleting, clearing, and
// filing the exchanges of sends by conversation id.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import {
  clearStoredConversations,
  loadConversations,
  recordExchange,
  storeConversations,
  updateExchangeAnswer,
} from './conversations.js';
import { afterNextPaint } from '../common/after_paint.js';

// The list and the selection are also kept in refs: a send that ends later files its exchange
// into the list as it is then, never into a copy taken when the send started.
// A list that cannot be stored (a full storage) stays whole in memory for the session; the user
// is told once, and every later change tries again, so it is stored as soon as it fits.
// A change is stored once the frame that shows it has been painted: writing a long history takes
// tens of milliseconds that an answer need not wait for. Changes within one frame are stored
// together, and a page that is hidden or left stores what is waiting at once.
export function useConversations() {
  const [conversations, setConversationsState] = useState([]);
  const [selected, setSelectedState] = useState(null);
  // null, or {full} while the notice that the list is not stored is shown.
  const [storageNotice, setStorageNotice] = useState(null);
  const listRef = useRef(conversations);
  const selectedRef = useRef(selected);
  const unstored = useRef(false);
  const waitingList = useRef(null);

  const stored = useCallback((result) => {
    if (result.stored) {
      if (unstored.current) console.info('[CHAT] 대화 목록을 다시 저장했습니다.');
      unstored.current = false;
      setStorageNotice(null);
      return;
    }
    console.warn('[CHAT] 대화 목록을 저장하지 못했습니다:', result.error?.message ?? result.error);
    if (unstored.current) return;
    unstored.current = true;
    setStorageNotice({ full: result.full });
  }, []);

  const storeWaiting = useCallback(() => {
    const list = waitingList.current;
    if (list === null) return;
    waitingList.current = null;
    stored(storeConversations(list));
  }, [stored]);

  const setList = useCallback(
    (list, { store = true } = {}) => {
      listRef.current = list;
      setConversationsState(list);
      if (!store) return;
      const scheduled = waitingList.current !== null;
      waitingList.current = list;
      if (!scheduled) storeAfterNextPaint(storeWaiting);
    },
    [storeWaiting],
  );

  useEffect(() => {
    const storeWhenHidden = () => {
      if (document.visibilityState === 'hidden') storeWaiting();
    };
    window.addEventListener('pagehide', storeWaiting);
    document.addEventListener('visibilitychange', storeWhenHidden);
    return () => {
      window.removeEventListener('pagehide', storeWaiting);
      document.removeEventListener('visibilitychange', storeWhenHidden);
      storeWaiting();
    };
  }, [storeWaiting]);

  const dismissStorageNotice = useCallback(() => setStorageNotice(null), []);

  const setSelected = useCallback((entry) => {
    selectedRef.current = entry;
    setSelectedState(entry);
  }, []);

  const load = useCallback(() => {
    const { list, error } = loadConversations();
    if (error) console.error('히스토리 파싱 실패:', error);
    setList(list, { store: false });
  }, [setList]);

  const select = useCallback(
    (entry) => {
      setSelected(entry);
      if (entry) console.log('[CHAT] 대화 선택:', entry.id);
    },
    [setSelected],
  );

  // Yields whether the removed entry was the selected one.
  const remove = useCallback(
    (id) => {
      setList(listRef.current.filter((c) => c.id !== id));
      const wasSelected = selectedRef.current?.id === id;
      if (wasSelected) setSelected(null);
      return wasSelected;
    },
    [setList, setSelected],
  );

  // The selection goes too: a follow-up in an entry that no longer exists would have nowhere to go.
  const clearAll = useCallback(() => {
    listRef.current = [];
    waitingList.current = null;
    setConversationsState([]);
    clearStoredConversations();
    stored({ stored: true });
    setSelected(null);
  }, [setSelected, stored]);

  // The save step. conversationId: the selection when the send started (null for none). The filed
  // entry becomes the selection only while the selection is still the one the send started with,
  // so a slow answer never pulls the view away from a conversation chosen meanwhile.
  // Yields the answer message's place, or null when the conversation was deleted meanwhile.
  const fileExchange = useCallback(
    (conversationId, text, answer) => {
      const next = recordExchange(listRef.current, conversationId, text, answer);
      if (!next.ref) {
        console.warn('[CHAT] 대화가 삭제되어 응답을 저장하지 않습니다:', conversationId);
        return null;
      }
      setList(next.list);
      if ((selectedRef.current?.id ?? null) === (conversationId ?? null))
        setSelected(next.selected);
      else if (selectedRef.current?.id === next.selected.id) setSelected(next.selected);
      return next.ref;
    },
    [setList, setSelected],
  );

  // A later answer of a send (ref from fileExchange) replaces the message that send created.
  const updateAnswer = useCallback(
    (ref, answer) => {
      const next = updateExchangeAnswer(listRef.current, ref, answer);
      if (!next.updated) return false;
      setList(next.list);
      if (selectedRef.current?.id === next.updated.id) setSelected(next.updated);
      return true;
    },
    [setList, setSelected],
  );

  const selectedId = useCallback(() => selectedRef.current?.id ?? null, []);

  return useMemo(
    () => ({
      conversations,
      selected,
      storageNotice,
      dismissStorageNotice,
      load,
      select,
      remove,
      clearAll,
      fileExchange,
      updateAnswer,
      selectedId,
    }),
    [
      conversations,
      selected,
      storageNotice,
      dismissStorageNotice,
      load,
      select,
      remove,
      clearAll,
      fileExchange,
      updateAnswer,
      selectedId,
    ],
  );
}

// Runs `store` after the next painted frame, or within STORE_DELAY_MS where no frame comes (a
// hidden window paints none); whichever comes first runs it, and it runs what is waiting only once.
const STORE_DELAY_MS = 100;
function storeAfterNextPaint(store) {
  const timer = setTimeout(store, STORE_DELAY_MS);
  if (typeof requestAnimationFrame === 'function')
    afterNextPaint(() => {
      clearTimeout(timer);
      store();
    });
}
