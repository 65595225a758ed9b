// Hand-over point of the settings window: gets close and saved (with the settings object).
import React from 'react';

export default function SettingsWindow({ onClose }) {
  return (
    <div className="settings-window view-fade" data-testid="settings-window">
      <header className="settings-header">
        <h2>설정</h2>
        <button type="button" className="icon-button" aria-label="닫기" onClick={onClose}>
          ×
        </button>
      </header>
    </div>
  );
}
