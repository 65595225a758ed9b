import { fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import VoiceVisualizer from './VoiceVisualizer.jsx';

// A 2D context that accepts every call and remembers the fills of the backdrop.
function recordingContext() {
  const fills = [];
  const gradient = { addColorStop() {} };
  return new Proxy(
    { fills },
    {
      get(target, name) {
        if (name in target) return target[name];
        if (name === 'fillRect') return (...args) => target.fills.push([target.fillStyle, ...args]);
        if (name.startsWith('create')) return () => gradient;
        return () => {};
      },
      set(target, name, value) {
        target[name] = value;
        return true;
      },
    },
  );
}

afterEach(() => vi.restoreAllMocks());

describe('VoiceVisualizer', () => {
  it('renders nothing while inactive', () => {
    const { container } = render(
      <VoiceVisualizer mode="input" active={false} onClose={() => {}} />,
    );
    expect(container).toBeEmptyDOMElement();
  });

  it.each([
    ['input', '음성 입력 중...'],
    ['output', '음성 출력 중...'],
  ])('mode %s shows its label, the hint and a 300x300 canvas', (mode, label) => {
    vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(null);
    render(<VoiceVisualizer mode={mode} active onClose={() => {}} />);
    expect(screen.getByText(label)).toBeInTheDocument();
    expect(screen.getByText('(ESC 키 또는 클릭으로 종료)')).toBeInTheDocument();
    const canvas = screen.getByTestId('voice-visualizer').querySelector('canvas');
    expect([canvas.width, canvas.height]).toEqual([300, 300]);
  });

  it('a click on the layer closes it, a click inside does not', () => {
    vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(null);
    const onClose = vi.fn();
    render(<VoiceVisualizer mode="input" active onClose={onClose} />);
    fireEvent.click(screen.getByText('음성 입력 중...'));
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.click(screen.getByTestId('voice-visualizer'));
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('draws a frame on the dark backdrop and stops its loop when it closes', () => {
    const ctx = recordingContext();
    vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(ctx);
    const frames = [];
    vi.spyOn(window, 'requestAnimationFrame').mockImplementation((fn) => frames.push(fn));
    const cancel = vi.spyOn(window, 'cancelAnimationFrame').mockImplementation(() => {});
    const { rerender } = render(<VoiceVisualizer mode="output" active onClose={() => {}} />);
    frames.shift()(performance.now() + 16);
    expect(ctx.fills[0]).toEqual(['#03040e', 0, 0, 300, 300]);
    expect(frames).toHaveLength(1);
    rerender(<VoiceVisualizer mode="output" active={false} onClose={() => {}} />);
    expect(cancel).toHaveBeenCalled();
  });
});
