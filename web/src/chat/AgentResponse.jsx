// An answer as shown in the answer bubble: plain text (no markup interpreted), and the patch and
// app-control boxes when the answer holds them. The answer is read once per text and drawn in
// blocks of lines: the web view lays out only the blocks on screen, and a later text renders
// only the blocks that changed.
import { useEffect, useMemo, useRef, useState } from 'react';
import { answerBlocks, readAnswer } from './answer_text.js';
import { appControlAvailability, applyAnswerPatch, runAppControl } from './answer_actions.js';
import { useGuessedHeights } from './guessed_heights.js';
import LineBlock from './LineBlock.jsx';

// What the box says in place of the Execute button, by what stops app control.
export const APP_CONTROL_NOTES = {
  checking: '설정 확인 중...',
  off: '앱 제어가 꺼져 있습니다. 설정에서 Omni-Control을 켜면 실행할 수 있습니다.',
  'desktop-only': '앱 제어는 데스크톱 애플리케이션에서만 실행할 수 있습니다.',
};

function AppControlBox({ script, onRun }) {
  // Offered only in the desktop window while the settings answer that app control is on.
  const [availability, setAvailability] = useState('checking');
  useEffect(() => {
    let live = true;
    appControlAvailability().then((found) => live && setAvailability(found));
    return () => {
      live = false;
    };
  }, []);
  return (
    <div className="answer-action app-control-box" data-testid="app-control-box">
      <span aria-hidden="true">🍎</span>
      <span>ULVO Omni-Control이 앱 제어 명령을 준비했습니다.</span>
      {availability === 'on' ? (
        <button type="button" className="app-control-button" onClick={() => onRun(script)}>
          명령 실행 (Execute)
        </button>
      ) : (
        <span className="app-control-off" data-testid="app-control-off">
          {APP_CONTROL_NOTES[availability]}
        </span>
      )}
    </div>
  );
}

export default function AgentResponse({
  text,
  onApplyPatch = applyAnswerPatch,
  onRunAppControl = runAppControl,
}) {
  const answer = useMemo(() => readAnswer(text), [text]);
  const blocks = useMemo(() => answerBlocks(answer.shown), [answer.shown]);
  const textRef = useRef(null);
  const heights = useGuessedHeights(textRef, blocks);
  return (
    <div className="agent-response">
      <div className="answer-text" ref={textRef}>
        {blocks.map((block, i) => (
          <LineBlock key={i} className="answer-block" text={block} height={heights?.[i] ?? null} />
        ))}
      </div>
      {answer.hasPatch && (
        <div className="answer-action patch-box" data-testid="patch-box">
          <span aria-hidden="true">🔬</span>
          <span>ULVO Quellor가 수술적 패치를 생성했습니다.</span>
          <button type="button" className="patch-button" onClick={() => onApplyPatch(answer.text)}>
            변경 사항 적용
          </button>
        </div>
      )}
      {answer.hasAppControl && <AppControlBox script={answer.script} onRun={onRunAppControl} />}
    </div>
  );
}
