// The two boxes over everything: about, and the confirmation of clearing the conversation list.
import { useState } from 'react';
import { X } from 'lucide-react';
import { useEscapeCloses } from '../common/use_escape.js';

export function AboutBox({ onClose }) {
  // A fresh query parameter so the picture is fetched anew each time the box opens.
  const [icon] = useState(() => `/app-logo.png?v=${Date.now()}`);
  useEscapeCloses(true, onClose);
  return (
    <div className="modal-backdrop" data-testid="about-box" onClick={onClose}>
      <div
        className="modal about-box"
        role="dialog"
        aria-label="ULVO Vexil"
        onClick={(e) => e.stopPropagation()}
      >
        <button type="button" className="modal-close" aria-label="닫기" onClick={onClose}>
          <X size={16} />
        </button>
        <img className="about-icon" src={icon} alt="" />
        <h2>ULVO Vexil</h2>
        {/* __APP_VERSION__ is set at build time (vite.config.js). */}
        <p>Version {__APP_VERSION__}</p>
      </div>
    </div>
  );
}

export const CLEAR_ALL_MESSAGE = '정말 모든 대화 기록을 삭제하시겠습니까?';

export function ConfirmBox({ message = CLEAR_ALL_MESSAGE, onOk, onCancel }) {
  useEscapeCloses(true, onCancel);
  return (
    <div className="modal-backdrop" data-testid="confirm-box" onClick={onCancel}>
      <div
        className="modal confirm-box"
        role="alertdialog"
        aria-label="ULVO Vexil"
        onClick={(e) => e.stopPropagation()}
      >
        <img className="confirm-icon" src="/app-logo.png" alt="" />
        <h3>ULVO Vexil</h3>
        <p>{message}</p>
        <div className="confirm-buttons">
          <button type="button" className="button-secondary" onClick={onCancel}>
            Cancel
          </button>
          <button type="button" className="button-primary" onClick={onOk}>
            OK
          </button>
        </div>
      </div>
    </div>
  );
}
