// The text box's text: a long text put in from outside waits for the next frame with the box
// read-only; what the user types or pastes, and every short text, reaches the box at once.
import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createComposer, LONG_BOX_TEXT, useBoxText, useComposerState } from './use_composer.js';

const long = (mark) => `${mark}\n${'x'.repeat(LONG_BOX_TEXT)}`;

function renderBox() {
  const composer = createComposer();
  const hook = renderHook(() => {
    const { inputText } = useComposerState(composer);
    return useBoxText(inputText, composer.setInputText);
  });
  return { composer, box: () => hook.result.current };
}

const nextPaint = () => act(() => vi.advanceTimersByTime(100));

describe('the text box of the composer', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it.each([
    ['a short text put in', (c) => c.setInputText('질문'), '질문'],
    ['a text just under the limit', (c) => c.setInputText('y'.repeat(LONG_BOX_TEXT - 1)), null],
    ['the box emptied', (c) => c.clear(), ''],
  ])('%s: shown at once', (_, change, expected) => {
    const { composer, box } = renderBox();
    act(() => change(composer));
    expect(box().shown).toBe(expected ?? composer.read().inputText);
    expect(box().waiting).toBe(false);
  });

  it('a long text put in from outside reaches the box after the next frame', () => {
    const { composer, box } = renderBox();
    act(() => box().onChange('typed'));
    act(() => composer.setInputText(long('selected')));
    expect(box()).toMatchObject({ shown: 'typed', waiting: true });
    // The send takes what the composer holds, whatever the box shows yet.
    expect(composer.read().inputText).toBe(long('selected'));
    nextPaint();
    expect(box()).toMatchObject({ shown: long('selected'), waiting: false });
  });

  it('a second long text before the frame: only the latest reaches the box', () => {
    const { composer, box } = renderBox();
    act(() => composer.setInputText(long('first')));
    act(() => composer.setInputText(long('second')));
    expect(box()).toMatchObject({ shown: '', waiting: true });
    nextPaint();
    expect(box()).toMatchObject({ shown: long('second'), waiting: false });
  });

  it('a long text typed or pasted into the box is shown at once, and so are later keys', () => {
    const { composer, box } = renderBox();
    act(() => box().onChange(long('pasted')));
    expect(box()).toMatchObject({ shown: long('pasted'), waiting: false });
    act(() => box().onChange(`${long('pasted')}!`));
    expect(box().shown).toBe(`${long('pasted')}!`);
    expect(composer.read().inputText).toBe(`${long('pasted')}!`);
  });

  it('a long text put in after typing waits behind what was typed', () => {
    const { composer, box } = renderBox();
    act(() => composer.setInputText(long('first')));
    nextPaint();
    act(() => box().onChange('typed'));
    act(() => composer.setInputText(long('second')));
    expect(box()).toMatchObject({ shown: 'typed', waiting: true });
    nextPaint();
    expect(box()).toMatchObject({ shown: long('second'), waiting: false });
  });

  it('a short text put in while a long one waits replaces it at once', () => {
    const { composer, box } = renderBox();
    act(() => composer.setInputText(long('selected')));
    act(() => composer.clear());
    expect(box()).toMatchObject({ shown: '', waiting: false });
    nextPaint();
    expect(box()).toMatchObject({ shown: '', waiting: false });
  });
});
