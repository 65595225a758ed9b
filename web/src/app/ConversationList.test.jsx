// The windowed conversation list: a window's worth of rows in the document, each telling its place
// in the whole list; selecting, deleting and the collapsed look as before.
import { describe, expect, it, vi } from 'vitest';
import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import ConversationList from './ConversationList.jsx';

const entries = (n) =>
  Array.from({ length: n }, (_, i) => ({ id: String(i + 1), title: `대화 ${i}`, date: '' }));

function renderList(props) {
  const handlers = { onSelect: vi.fn(), onDelete: vi.fn() };
  const view = render(
    <ConversationList selectedId={null} collapsed={false} {...handlers} {...props} />,
  );
  return { ...handlers, ...view };
}

const rows = () => [...document.querySelectorAll('.history-item')];

describe('conversation list', () => {
  it.each([
    [3, 3, 3],
    [10_000, 10, 99],
  ])('%i entries: the first %i to %i rows, each with its place in all', (n, least, most) => {
    renderList({ conversations: entries(n) });
    const shown = rows();
    expect(shown.length).toBeGreaterThanOrEqual(least);
    expect(shown.length).toBeLessThanOrEqual(most);
    shown.forEach((row, i) => {
      expect(row).toHaveAttribute('aria-setsize', String(n));
      expect(row).toHaveAttribute('aria-posinset', String(i + 1));
      expect(row).toHaveTextContent(`대화 ${i}`);
    });
  });

  it('the list is as tall as all its rows', () => {
    renderList({ conversations: entries(10_000) });
    const height = parseFloat(document.querySelector('.history-list').style.height);
    expect(height).toBeGreaterThan(10_000 * 20);
  });

  it('a click selects the entry; delete names it; the selected row is marked', async () => {
    const list = entries(50);
    const { onSelect, onDelete } = renderList({ conversations: list, selectedId: '3' });
    const user = userEvent.setup();
    await user.click(screen.getByRole('button', { name: '대화 4' }));
    expect(onSelect).toHaveBeenCalledWith(list[4]);
    const third = rows()[2];
    expect(third).toHaveClass('selected');
    await user.click(within(third).getByRole('button', { name: '삭제' }));
    expect(onDelete).toHaveBeenCalledWith('3');
  });

  it('collapsed: icons with the titles as their names, no delete buttons', () => {
    renderList({ conversations: entries(5), collapsed: true });
    expect(screen.getByTitle('대화 2').querySelector('svg')).not.toBeNull();
    expect(screen.queryByRole('button', { name: '삭제' })).toBeNull();
  });
});
