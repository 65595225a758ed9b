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
    ['input', false, null, '음성 입력 중...'],
    ['input', true, null, '음성 인식이 중지되었습니다'],
    ['input', true, '음성 인식 오류: 마이크 권한이 거부되었습니다.', '음성 인식이 중지되었습니다'],
    ['output', false, null, '음성 출력 중...'],
  ])(
    'mode %s, stopped %s, error %j: label %j, the hint and a 300x300 canvas',
    (mode, stopped, error, label) => {
      vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(null);
      render(
        <VoiceVisualizer mode={mode} active stopped={stopped} error={error} onClose={() => {}} />,
      );
      expect(screen.getByRole('status')).toHaveTextContent(new RegExp(`^${label}$`));
      // The error, when there is one, is said as an alert; none is shown without it.
      expect(screen.queryByRole('alert')?.textContent ?? null).toBe(error);
      expect(screen.getByText('(ESC 키 또는 클릭으로 종료)')).toBeInTheDocument();
      const canvas = screen.getByTestId('voice-visualizer').querySelector('canvas');
      expect([canvas.width, canvas.height]).toEqual([300, 300]);
    },
  );

  it('lies directly in the body, whatever ancestor it is rendered in', () => {
    vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(null);
    render(
      <div style={{ transform: 'translateY(6px)' }} data-testid="moved">
        <VoiceVisualizer mode="input" active onClose={() => {}} />
      </div>,
    );
    expect(screen.getByTestId('voice-visualizer').parentElement).toBe(document.body);
    expect(screen.getByTestId('moved')).toBeEmptyDOMElement();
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
