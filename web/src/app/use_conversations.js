// The conversation list and the selected conversation: loading, selecting, deleting, clearing, and
// filing the exchanges of sends by conversation id.
import { useEffect, useMemo, useState } from 'react';
import {
  clearStoredConversations,
  loadConversations,
  prepareEntryTexts,
  recordExchange,
  storeConversations,
  updateExchangeAnswer,
} from './conversations.js';
import { afterNextPaint } from '../common/after_paint.js';
import { createWriteScheduler, flushWhenLeaving } from '../common/write_scheduler.js';

// The list and the selection are also kept here, outside React's state: a send that ends later
// files its exchange into the list as it is then, never into a copy taken when the send started.
// A list that cannot be stored (a full storage) stays whole in memory for the session; the user
// is told once, and every later change tries again, so it is stored as soon as it fits.
// A change is stored once the frame that shows it has been painted (write_scheduler.js): writing a
// long history takes tens of milliseconds that an answer need not wait for.
// show: React's setters of the list, the selection and the storage notice.
function conversationActions(show) {
  let list = [];
  let selected = null;
  let unstored = false;

  const stored = (result) => {
    if (result.stored) {
      if (unstored) console.info('[CHAT] 대화 목록을 다시 저장했습니다.');
      unstored = false;
      show.storageNotice(null);
      return;
    }
    console.warn('[CHAT] 대화 목록을 저장하지 못했습니다:', result.error?.message ?? result.error);
    if (unstored) return;
    unstored = true;
    show.storageNotice({ full: result.full });
  };
  const writes = createWriteScheduler((waiting) => stored(storeConversations(waiting)));

  const setList = (next, { store = true } = {}) => {
    list = next;
    show.list(next);
    if (store) writes.schedule(next);
  };
  const setSelected = (entry) => {
    selected = entry;
    show.selected(entry);
  };

  const actions = {
    dismissStorageNotice: () => show.storageNotice(null),

    load() {
      const loaded = loadConversations();
      if (loaded.error) console.error('히스토리 파싱 실패:', loaded.error);
      setList(loaded.list, { store: false });
      // Once the list is on screen, so that the first change after a start stores at once.
      if (typeof requestAnimationFrame === 'function')
        afterNextPaint(() => prepareEntryTexts(loaded.list));
    },

    select(entry) {
      setSelected(entry);
      if (entry) console.log('[CHAT] 대화 선택:', entry.id);
    },

    // Yields whether the removed entry was the selected one.
    remove(id) {
      setList(list.filter((c) => c.id !== id));
      const wasSelected = selected?.id === id;
      if (wasSelected) setSelected(null);
      return wasSelected;
    },

    // The selection goes too: a follow-up in an entry that no longer exists would have nowhere
    // to go. A change still waiting to be stored is dropped, so it cannot bring the list back.
    clearAll() {
      list = [];
      writes.drop();
      show.list([]);
      clearStoredConversations();
      stored({ stored: true });
      setSelected(null);
    },

    // The save step. conversationId: the selection when the send started (null for none). The
    // filed entry becomes the selection only while the selection is still the one the send
    // started with, so a slow answer never pulls the view away from a conversation chosen
    // meanwhile. Yields the answer message's place, or null when the conversation was deleted
    // meanwhile.
    fileExchange(conversationId, text, answer) {
      const next = recordExchange(list, conversationId, text, answer);
      if (!next.ref) {
        console.warn('[CHAT] 대화가 삭제되어 응답을 저장하지 않습니다:', conversationId);
        return null;
      }
      setList(next.list);
      if ((selected?.id ?? null) === (conversationId ?? null)) setSelected(next.selected);
      else if (selected?.id === next.selected.id) setSelected(next.selected);
      return next.ref;
    },

    // A later answer of a send (ref from fileExchange) replaces the message that send created.
    updateAnswer(ref, answer) {
      const next = updateExchangeAnswer(list, ref, answer);
      if (!next.updated) return false;
      setList(next.list);
      if (selected?.id === next.updated.id) setSelected(next.updated);
      return true;
    },

    selectedId: () => selected?.id ?? null,
  };
  return { actions, writes };
}

// Yields {conversations, selected, storageNotice, actions}; `actions` keeps its identity for the
// life of the list.
export function useConversations() {
  const [conversations, setConversations] = useState([]);
  const [selected, setSelected] = useState(null);
  // null, or {full} while the notice that the list is not stored is shown.
  const [storageNotice, setStorageNotice] = useState(null);
  const [{ actions, writes }] = useState(() =>
    conversationActions({
      list: setConversations,
      selected: setSelected,
      storageNotice: setStorageNotice,
    }),
  );

  // A page that is hidden, left or ended stores what waits at once, and so does a list that goes.
  useEffect(() => {
    const stop = flushWhenLeaving(writes.flush);
    return () => {
      stop();
      writes.flush();
    };
  }, [writes]);

  return useMemo(
    () => ({ conversations, selected, storageNotice, actions }),
    [conversations, selected, storageNotice, actions],
  );
}
