// Hand-over point of the security, terminal and log hub.
import React from 'react';

export default function SecurityHub({ onClose }) {
  return (
    <div className="tool-panel" data-testid="security-hub">
      <div className="tool-panel-bar">
        <span>보안 스캔</span>
        {onClose && (
          <button type="button" className="icon-button" title="닫기" onClick={onClose}>
            ×
          </button>
        )}
      </div>
    </div>
  );
}
