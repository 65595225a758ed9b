// The full-window voice visualizer: a turning wire globe with sloshing liquid while the page listens
// or speaks. A click outside its content, or Escape (handled by the frame), closes it.
import { useEffect, useRef } from 'react';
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

export default function VoiceVisualizer({ mode, active, onClose }) {
  const canvasRef = useRef(null);
  useAnimation(canvasRef, mode, active);
  if (!active) return null;
  return (
    <div className="voice-visualizer" data-testid="voice-visualizer" onClick={onClose}>
      <div className="voice-visualizer-content" onClick={(e) => e.stopPropagation()}>
        <canvas ref={canvasRef} width={SIZE} height={SIZE} />
        <div className="voice-label">
          {mode === 'input' ? '음성 입력 중...' : '음성 출력 중...'}
        </div>
        <div className="voice-hint">(ESC 키 또는 클릭으로 종료)</div>
      </div>
    </div>
  );
}
