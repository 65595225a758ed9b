// The sidebar's conversation list, windowed: only the rows in and near the visible part of the
// list are in the document, so showing it, selecting an entry and collapsing the sidebar cost the
// same for ten entries or ten thousand. Every row tells its place in the whole list, and the row
// that holds the keyboard focus stays in the document, with its neighbours, while it is scrolled
// away.
import { memo, useCallback, useLayoutEffect, useRef, useState } from 'react';
import { defaultRangeExtractor, observeElementRect, useVirtualizer } from '@tanstack/react-virtual';
import { MessageSquare } from 'lucide-react';

// Rows are alike in height (one line, cut with an ellipsis): the first drawn row gives it.
const ROW_ESTIMATE = 34;
const OVERSCAN = 10;

// A list that is not laid out (yet, or in a document without layout) has no height: take the
// window's, so that its first rows are there.
function observeListRect(instance, callback) {
  return observeElementRect(instance, (rect) =>
    callback(rect.height > 0 ? rect : { width: rect.width, height: window.innerHeight }),
  );
}

const Row = memo(function Row({
  conversation,
  index,
  count,
  start,
  selected,
  collapsed,
  onSelect,
  onDelete,
}) {
  return (
    <li
      className={`history-item${selected ? ' selected' : ''}`}
      data-index={index}
      aria-setsize={count}
      aria-posinset={index + 1}
      style={{
        position: 'absolute',
        top: 0,
        left: 0,
        width: '100%',
        transform: `translateY(${start}px)`,
      }}
    >
      <button
        type="button"
        className="history-entry"
        title={conversation.title}
        onClick={() => onSelect(conversation)}
      >
        {collapsed ? (
          <MessageSquare size={16} />
        ) : (
          <span className="history-title">{conversation.title}</span>
        )}
      </button>
      {!collapsed && (
        <button type="button" className="history-delete" onClick={() => onDelete(conversation.id)}>
          삭제
        </button>
      )}
    </li>
  );
});

export default memo(function ConversationList({
  conversations,
  selectedId,
  collapsed,
  onSelect,
  onDelete,
}) {
  const scrollRef = useRef(null);
  const focusedIndex = useRef(-1);
  const [rowHeight, setRowHeight] = useState(ROW_ESTIMATE);

  // The focused row and its neighbours stay: Tab and Shift+Tab then move to the next and previous
  // entries, however far the list was scrolled meanwhile.
  const rangeExtractor = useCallback((range) => {
    const indexes = new Set(defaultRangeExtractor(range));
    const focused = focusedIndex.current;
    if (focused >= 0) {
      for (let i = Math.max(focused - 1, 0); i <= Math.min(focused + 1, range.count - 1); i += 1)
        indexes.add(i);
    }
    return [...indexes].sort((a, b) => a - b);
  }, []);

  const getItemKey = useCallback((index) => conversations[index]?.id ?? index, [conversations]);
  const virtualizer = useVirtualizer({
    count: conversations.length,
    getScrollElement: () => scrollRef.current,
    estimateSize: () => rowHeight,
    getItemKey,
    overscan: OVERSCAN,
    rangeExtractor,
    observeElementRect: observeListRect,
  });

  // The height of a drawn row (it changes with the sidebar's width); every row takes it.
  const hasRows = conversations.length > 0;
  useLayoutEffect(() => {
    const row = scrollRef.current?.querySelector('.history-item');
    const height = row?.getBoundingClientRect().height;
    if (height && Math.abs(height - rowHeight) >= 0.5) setRowHeight(height);
  }, [collapsed, hasRows, rowHeight]);
  useLayoutEffect(() => {
    virtualizer.measure();
  }, [virtualizer, rowHeight]);

  const onFocus = (event) => {
    const row = event.target.closest('.history-item');
    focusedIndex.current = row ? Number(row.dataset.index) : -1;
  };
  const onBlur = (event) => {
    if (!event.currentTarget.contains(event.relatedTarget)) focusedIndex.current = -1;
  };

  const count = conversations.length;
  return (
    <div className="history-scroll" ref={scrollRef}>
      <ul
        className="history-list"
        style={{ position: 'relative', height: virtualizer.getTotalSize() }}
        onFocus={onFocus}
        onBlur={onBlur}
      >
        {virtualizer.getVirtualItems().map((item) => {
          const conversation = conversations[item.index];
          return (
            <Row
              key={item.key}
              conversation={conversation}
              index={item.index}
              count={count}
              start={item.start}
              selected={conversation.id === selectedId}
              collapsed={collapsed}
              onSelect={onSelect}
              onDelete={onDelete}
            />
          );
        })}
      </ul>
    </div>
  );
});
