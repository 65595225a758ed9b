// Hand-over point of the Amazon Q assistant panel.
import React from 'react';

export default function AmazonQAssistant({ onClose }) {
  return (
    <div className="tool-panel" data-testid="amazon-q">
      <div className="tool-panel-bar">
        <span>Amazon Q Assistant</span>
        <button type="button" className="icon-button" title="닫기" onClick={onClose}>
          ×
        </button>
      </div>
    </div>
  );
}
