// The selected conversation: the user's bubble and the answer bubble, rendered by the first rule
// that applies (the workflow view of a workspace send, the picture view of the 3D-design persona,
// or the answer with its sources). Memoized: what the frame does around it (the send's working
// text, token counts, typing) does not render it again.
import { Suspense, memo } from 'react';
import { WorkflowStepsView } from './lazy_workflow_steps.js';
// Small, and already loads its drawings on demand.
import ImageGeneratorView from '../tools/ImageGeneratorView.jsx';
import AgentResponse from './AgentResponse.jsx';
import SourceCitations from './SourceCitations.jsx';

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
        <div className="bubble user-bubble">{input}</div>
      </div>
      <div className="bubble answer-bubble">
        <div className="answer-header">ULVO Vexil AI</div>
        <Suspense fallback={null}>{answer}</Suspense>
      </div>
    </div>
  );
});
