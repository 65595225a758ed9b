// The selected conversation: the user's bubble and the answer bubble, rendered by the first rule
// that applies (the workflow view of a workspace send, the picture view of the 3D-design persona,
// or the answer with its sources). Memoized: what the frame does around it (the send's working
// text, token counts, typing) does not render it again.
import { Suspense, memo, useMemo, useRef } from 'react';
import { WorkflowStepsView } from './lazy_workflow_steps.js';
// Small, and already loads its drawings on demand.
import ImageGeneratorView from '../tools/ImageGeneratorView.jsx';
import AgentResponse from './AgentResponse.jsx';
import SourceCitations from './SourceCitations.jsx';
import { answerBlocks } from './answer_text.js';
import { useGuessedHeights } from './guessed_heights.js';
import LineBlock from './LineBlock.jsx';

// The question in the user's bubble. A long one (a pasted log or file) is drawn in the blocks of
// lines an answer is drawn in, with their heights guessed as an answer's are, so the web view lays
// out only what is on screen and End reaches the end; a question of one block stays one text, as
// wide as it needs.
function Question({ text }) {
  const blocks = useMemo(() => answerBlocks(text), [text]);
  const textRef = useRef(null);
  const heights = useGuessedHeights(textRef, blocks);
  if (blocks.length === 1) return <div className="bubble user-bubble">{text}</div>;
  return (
    <div className="bubble user-bubble long-question">
      <div className="question-text" ref={textRef}>
        {blocks.map((block, i) => (
          <LineBlock
            key={i}
            className="question-block"
            text={block}
            height={heights?.[i] ?? null}
          />
        ))}
      </div>
    </div>
  );
}

export default memo(function ConversationArea({
  conversation,
  persona,
  sendMode,
  steps,
  sources,
  poolState,
  checkpointCallbacks,
}) {
  const input = conversation.input ?? '';
  let answer;
  if (sendMode === 'workspace' && steps.length > 0) {
    answer = (
      <WorkflowStepsView
        steps={steps}
        finalResult={conversation.response ?? ''}
        onApprove={checkpointCallbacks.onApprove}
        onReject={checkpointCallbacks.onReject}
        onSelectPath={checkpointCallbacks.onSelectPath}
        poolState={poolState}
      />
    );
  } else if (persona === 'Quellor') {
    answer = (
      <>
        <ImageGeneratorView prompt={input} />
        <p className="image-note">✨ Quellor 엔진으로 {input}에 대한 이미지를 생성했습니다.</p>
      </>
    );
  } else {
    answer = (
      <>
        <AgentResponse text={conversation.response ?? ''} />
        {sources.length > 0 && <SourceCitations sources={sources} />}
      </>
    );
  }
  return (
    <div className="conversation-area">
      <div className="bubble-row user">
        <Question text={input} />
      </div>
      <div className="bubble answer-bubble">
        <div className="answer-header">ULVO Vexil AI</div>
        <Suspense fallback={null}>{answer}</Suspense>
      </div>
    </div>
  );
});
