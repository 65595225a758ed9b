// The chat input: attachment chips, the add menu, attach, text box, voice and send buttons.
import { useState } from 'react';
import {
  ArrowUp,
  FilePlus,
  GitBranch,
  Globe,
  Mic,
  Paperclip,
  Plus,
  Search,
  Shield,
  Sparkles,
  Volume2,
} from 'lucide-react';
import GlassIcon from '../common/GlassIcon.jsx';
import { useLanguage } from '../common/language.js';
import { shellText } from './shell_texts.js';
import { useEscapeCloses } from '../common/use_escape.js';

const BADGES = [
  [['.pdf'], 'PDF'],
  [['.txt'], 'TXT'],
  [['.docx', '.doc'], 'DOC'],
  [['.xlsx', '.xls'], 'XLS'],
  [['.pptx', '.ppt'], 'PPT'],
  [['.png', '.jpg', '.jpeg'], 'IMG'],
  [['.zip', '.rar'], 'ZIP'],
];

export function attachmentBadge(name) {
  const lower = String(name).toLowerCase();
  const row = BADGES.find(([endings]) => endings.some((e) => lower.endsWith(e)));
  return row ? row[1] : '📎';
}

export const VOICE_TITLES = {
  off: '음성 입력 활성화',
  input: '음성 출력으로 전환',
  output: '음성 비활성화',
};

export default function InputArea({
  attachments,
  onRemoveAttachment,
  inputText,
  inputWaiting = false,
  onInputText,
  onSend,
  sendMode,
  onToggleSendMode,
  onOverlay,
  onView,
  voiceMode,
  onCycleVoice,
  status,
}) {
  const language = useLanguage();
  const [menuOpen, setMenuOpen] = useState(false);
  useEscapeCloses(menuOpen, () => setMenuOpen(false));
  const analyzing = status === 'ANALYZING';
  const choose = (action) => () => {
    setMenuOpen(false);
    action?.();
  };
  const items = [
    {
      label: shellText(language, 'query'),
      icon: Search,
      gradient: 'from-blue-400 to-cyan-500',
      action: null,
    },
    'divider',
    {
      label: '파일 추가 (Context)',
      icon: FilePlus,
      gradient: 'from-blue-400 to-indigo-500',
      action: () => onOverlay('files'),
    },
    {
      label: '보안 · 터미널 · 로그',
      icon: Shield,
      gradient: 'from-emerald-400 to-teal-500',
      action: () => onOverlay('security'),
    },
    {
      label: 'Amazon Q (지능형 조수)',
      icon: Sparkles,
      gradient: 'from-amber-400 to-orange-500',
      action: () => onOverlay('amazon-q'),
    },
    {
      label: 'ULVO 에코시스템',
      icon: Globe,
      gradient: 'from-indigo-400 to-cyan-500',
      action: () => onView('ecosystem'),
    },
    'divider',
    {
      label: `ULVO Workspace ${sendMode === 'chat' ? '활성화' : '비활성화'}`,
      icon: GitBranch,
      gradient:
        sendMode === 'workspace' ? 'from-purple-400 to-pink-500' : 'from-gray-400 to-gray-500',
      action: onToggleSendMode,
    },
  ];

  function onKeyDown(event) {
    // Enter finishing an IME composition (Korean input) must not send.
    if (event.key === 'Enter' && !event.shiftKey && !event.nativeEvent.isComposing) {
      event.preventDefault();
      onSend();
    }
  }

  return (
    <div className="input-area">
      {attachments.length > 0 && (
        <div className="attachment-chips">
          {attachments.map((a) => (
            <span className="attachment-chip" key={a.path} title={a.path}>
              <span className="attachment-badge">{attachmentBadge(a.name)}</span>
              <span className="attachment-name">{a.name}</span>
              <button
                type="button"
                aria-label={`${a.name} 제거`}
                onClick={() => onRemoveAttachment(a.path)}
              >
                ✕
              </button>
            </span>
          ))}
        </div>
      )}
      <div className="input-box">
        <div className="add-menu-anchor">
          <button
            type="button"
            className="round-button"
            title="기능 추가"
            onClick={() => setMenuOpen((v) => !v)}
          >
            <Plus size={18} />
          </button>
          {menuOpen && (
            <div className="add-menu" role="menu">
              {items.map((item, i) =>
                item === 'divider' ? (
                  <div className="add-menu-divider" key={`d${i}`} />
                ) : (
                  <button
                    type="button"
                    role="menuitem"
                    className="add-menu-item"
                    key={item.label}
                    onClick={choose(item.action)}
                  >
                    <GlassIcon icon={item.icon} gradient={item.gradient} size={32} />
                    <span>{item.label}</span>
                  </button>
                ),
              )}
            </div>
          )}
        </div>
        <button
          type="button"
          className="round-button attach-button"
          title={attachments.length > 0 ? `${attachments.length}개 파일 첨부됨` : '파일 첨부'}
          onClick={() => onOverlay('files')}
        >
          <Paperclip size={18} />
          {attachments.length > 0 && <span className="attach-count">{attachments.length}</span>}
        </button>
        <textarea
          className="input-text"
          rows={1}
          placeholder={shellText(language, 'inputPlaceholder')}
          value={inputText}
          readOnly={inputWaiting}
          onChange={(e) => onInputText(e.target.value)}
          onKeyDown={onKeyDown}
        />
        <button
          type="button"
          className={`round-button voice-button voice-${voiceMode}`}
          title={VOICE_TITLES[voiceMode]}
          onClick={onCycleVoice}
        >
          {voiceMode === 'output' ? <Volume2 size={18} /> : <Mic size={18} />}
        </button>
        <button
          type="button"
          className="send-button"
          aria-label="전송"
          disabled={analyzing}
          onClick={onSend}
        >
          {analyzing ? <span className="spinner" aria-hidden="true" /> : <ArrowUp size={20} />}
        </button>
      </div>
    </div>
  );
}
