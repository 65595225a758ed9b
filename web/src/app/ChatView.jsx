// The chat view: persona badge, the selected conversation or the greeting, overlays and the input.
import React from 'react';
import PersonaSelector from '../chat/PersonaSelector.jsx';
import ConversationArea from '../chat/ConversationArea.jsx';
import FilePickerView from '../tools/FilePickerView.jsx';
import SecurityHub from '../tools/SecurityHub.jsx';
import AmazonQAssistant from '../tools/AmazonQAssistant.jsx';
import VoiceVisualizer from '../voice/VoiceVisualizer.jsx';
import InputArea from './InputArea.jsx';
import { greeting } from './greeting.js';

function OverlayPanel({ overlay, onClose, onSelectFile }) {
  switch (overlay) {
    case 'files':
      return <FilePickerView onSelectFile={onSelectFile} />;
    case 'security':
      return <SecurityHub onClose={onClose} />;
    case 'amazon-q':
      return <AmazonQAssistant onClose={onClose} />;
    default:
      // "logs" and "terminal" have no panel of their own: the layer opens empty.
      return null;
  }
}

export default function ChatView(props) {
  const { language, user, selected, persona, personaLabel, overlay, setOverlay, onSelectFile, voiceMode, setVoiceMode } =
    props;
  return (
    <div className="chat-view view-fade">
      <PersonaSelector persona={persona} label={personaLabel} onSelect={props.onSelectPersona} />
      <div className="chat-scroll">
        <div className="chat-column">
          {selected ? (
            <ConversationArea
              conversation={selected}
              persona={persona}
              sendMode={props.sendMode}
              steps={props.steps}
              sources={props.sources}
              language={language}
            />
          ) : (
            <h1 className="greeting">{greeting(new Date().getHours(), language, user?.username)}</h1>
          )}
        </div>
      </div>
      {overlay !== 'none' && (
        <div className="overlay-layer" data-testid="overlay-layer" data-overlay={overlay} onClick={() => setOverlay('none')}>
          <div className="overlay-panel" onClick={(e) => e.stopPropagation()}>
            <OverlayPanel overlay={overlay} onClose={() => setOverlay('none')} onSelectFile={onSelectFile} />
          </div>
        </div>
      )}
      <VoiceVisualizer mode={voiceMode} active={voiceMode !== 'off'} onClose={() => setVoiceMode('off')} />
      <InputArea
        language={language}
        attachments={props.attachments}
        onRemoveAttachment={props.onRemoveAttachment}
        inputText={props.inputText}
        onInputText={props.onInputText}
        onSend={props.onSend}
        sendMode={props.sendMode}
        onToggleSendMode={props.onToggleSendMode}
        onOverlay={setOverlay}
        onView={props.onView}
        voiceMode={voiceMode}
        onCycleVoice={props.onCycleVoice}
        status={props.status}
      />
    </div>
  );
}
