// The full-window voice visualizer: a turning wire globe with sloshing liquid while the page listens
// or speaks. A click outside its content, or Escape (handled by the frame), closes it. It is put
// straight into the document body: under an ancestor with a transform (a view's fade-in), a fixed
// layer would cover only that ancestor.
import { useEffect, useRef } from 'react';
import { createPortal } from 'react-dom';
import { SIZE, initialMotion, stepMotion } from './visualizer_motion.js';
import { drawScene } from './visualizer_scene.js';

function useAnimation(canvasRef, mode, active) {
  useEffect(() => {
    if (!active) return undefined;
    const ctx = canvasRef.current?.getContext?.('2d') ?? null;
    if (!ctx) return undefined;
    let motion = initialMotion();
    let frame = 0;
    const started = performance.now();
    const tick = (now) => {
      const t = (now - started) / 1000;
      motion = stepMotion(motion, mode, t);
      drawScene(ctx, t, motion);
      frame = requestAnimationFrame(tick);
    };
    frame = requestAnimationFrame(tick);
    return () => cancelAnimationFrame(frame);
  }, [canvasRef, mode, active]);
}

export const LISTENING_LABEL = '음성 입력 중...';
export const STOPPED_LABEL = '음성 인식이 중지되었습니다';
export const SPEAKING_LABEL = '음성 출력 중...';

// stopped: the recognition of mode "input" has ended (nothing listens); error: why, when it failed.
export default function VoiceVisualizer({ mode, active, stopped = false, error = null, onClose }) {
  const canvasRef = useRef(null);
  useAnimation(canvasRef, mode, active);
  if (!active) return null;
  let label = SPEAKING_LABEL;
  if (mode === 'input') label = stopped ? STOPPED_LABEL : LISTENING_LABEL;
  return createPortal(
    <div className="voice-visualizer" data-testid="voice-visualizer" onClick={onClose}>
      <div className="voice-visualizer-content" onClick={(e) => e.stopPropagation()}>
        <canvas ref={canvasRef} width={SIZE} height={SIZE} />
        <div className="voice-label" role="status">
          {label}
        </div>
        {mode === 'input' && error && (
          <div className="voice-error" role="alert">
            {error}
          </div>
        )}
        <div className="voice-hint">(ESC 키 또는 클릭으로 종료)</div>
      </div>
    </div>,
    document.body,
  );
}
