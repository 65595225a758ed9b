// The chat view: persona selector, the selected conversation or the greeting, the working text of
// the send, overlays and the input area. The voice layer is the frame's: it covers the window.
import { Suspense, useEffect } from 'react';
import PersonaSelector from '../chat/PersonaSelector.jsx';
import ConversationArea from '../chat/ConversationArea.jsx';
import InputArea from './InputArea.jsx';
import { AmazonQAssistant, FilePickerView, SecurityHub } from './lazy_views.js';
import { useBoxText, useComposerState } from './use_composer.js';
import ViewBoundary from './ViewBoundary.jsx';
import { greeting } from './greeting.js';
import { useLanguage } from '../common/language.js';
import { MARKS, markPainted } from '../common/start_marks.js';
import { useEscapeCloses } from '../common/use_escape.js';
import '../chat/chat.css';

function OverlayPanel({ overlay, onClose, onSelectFile }) {
  switch (overlay) {
    case 'files':
      return <FilePickerView onSelectFile={onSelectFile} />;
    case 'security':
    case 'logs':
    case 'terminal':
      // The log and terminal menu items open the hub on their tab; keyed by the overlay, so a
      // change of it opens a fresh hub on the new tab.
      return <SecurityHub key={overlay} initialTab={overlay} onClose={onClose} />;
    case 'amazon-q':
      return <AmazonQAssistant onClose={onClose} />;
    default:
      return null;
  }
}

// The send's working text (progress of a presentation, a recognition error, streamed lines) is shown
// under its own conversation (place: its id, null for the new-conversation view), while it says
// something the shown conversation does not.
function WorkingText({ text, place, conversation }) {
  if (!text || place !== (conversation?.id ?? null) || text === conversation?.response) return null;
  return (
    <div className="working-text" data-testid="working-text" role="status">
      {text}
    </div>
  );
}

// The input area with what is typed and attached: the one part of the chat view that a keystroke
// renders.
function ComposerInput({ composer, ...props }) {
  const { inputText, attachments } = useComposerState(composer);
  const box = useBoxText(inputText, composer.setInputText);
  return (
    <InputArea
      {...props}
      attachments={attachments}
      onRemoveAttachment={composer.removeAttachment}
      inputText={box.shown}
      inputWaiting={box.waiting}
      onInputText={box.onChange}
    />
  );
}

// persona: {persona, label, selectPersona}; send: the send hook; composer: the composer store;
// voice: {mode, cycle}; sources: those of the shown conversation.
export default function ChatView({
  user,
  conversation,
  persona,
  send,
  sources,
  composer,
  voice,
  overlay,
  onOverlay,
  onSelectFile,
  onView,
  onNewConversation,
}) {
  const language = useLanguage();
  useEffect(() => markPainted(MARKS.chatView), []);
  // The overlay's panel (tools hub, assistant, file picker) closes on Escape like the boxes.
  useEscapeCloses(overlay !== 'none', () => onOverlay('none'));
  return (
    <div className="chat-view view-fade">
      <PersonaSelector
        persona={persona.persona}
        label={persona.label}
        onSelect={persona.selectPersona}
      />
      <div className="chat-scroll">
        <div className="chat-column">
          {conversation ? (
            <ViewBoundary
              key={conversation.id}
              title="이 대화를 표시하지 못했습니다."
              backLabel="새 대화"
              onBack={onNewConversation}
            >
              <ConversationArea
                conversation={conversation}
                persona={persona.persona}
                sendMode={send.sendMode}
                steps={send.steps}
                sources={sources}
                poolState={send.poolState}
                checkpointCallbacks={send.checkpointCallbacks}
              />
            </ViewBoundary>
          ) : (
            <h1 className="greeting">
              {greeting(new Date().getHours(), language, user?.username)}
            </h1>
          )}
          <WorkingText
            text={send.responseText}
            place={send.responsePlace}
            conversation={conversation}
          />
        </div>
      </div>
      {overlay !== 'none' && (
        <div
          className="overlay-layer"
          data-testid="overlay-layer"
          data-overlay={overlay}
          onClick={() => onOverlay('none')}
        >
          <div className="overlay-panel" onClick={(e) => e.stopPropagation()}>
            <ViewBoundary
              key={overlay}
              title="이 도구를 표시하지 못했습니다."
              backLabel="닫기"
              onBack={() => onOverlay('none')}
            >
              <Suspense fallback={null}>
                <OverlayPanel
                  overlay={overlay}
                  onClose={() => onOverlay('none')}
                  onSelectFile={onSelectFile}
                />
              </Suspense>
            </ViewBoundary>
          </div>
        </div>
      )}
      <ComposerInput
        composer={composer}
        onSend={send.send}
        sendMode={send.sendMode}
        onToggleSendMode={send.toggleSendMode}
        onOverlay={onOverlay}
        onView={onView}
        voiceMode={voice.mode}
        onCycleVoice={voice.cycle}
        status={send.status}
      />
    </div>
  );
}
