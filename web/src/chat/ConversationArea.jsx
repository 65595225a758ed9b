// Hand-over point of the conversation area: the user's bubble and the answer bubble as plain text.
// Answer rendering (patches, app control, sources, workflow and picture views) belongs to the chat flow.
import React from 'react';

export default function ConversationArea({ conversation }) {
  return (
    <div className="conversation-area">
      <div className="bubble-row user">
        <div className="bubble user-bubble">{conversation.input ?? ''}</div>
      </div>
      <div className="bubble answer-bubble">
        <div className="answer-header">ULVO Vexil AI</div>
        <div className="answer-text">{conversation.response ?? ''}</div>
      </div>
    </div>
  );
}
