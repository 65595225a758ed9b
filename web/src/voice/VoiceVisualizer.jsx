// Hand-over point of the voice visualizer: the covering layer with its label; the animated globe
// belongs to the voice part.
import React from 'react';

export default function VoiceVisualizer({ mode, active, onClose }) {
  if (!active) return null;
  return (
    <div className="voice-visualizer" data-testid="voice-visualizer" onClick={onClose}>
      <div className="voice-visualizer-content" onClick={(e) => e.stopPropagation()}>
        <canvas width={300} height={300} />
        <div className="voice-label">{mode === 'input' ? '음성 입력 중...' : '음성 출력 중...'}</div>
        <div className="voice-hint">(ESC 키 또는 클릭으로 종료)</div>
      </div>
    </div>
  );
}
