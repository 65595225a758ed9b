// The sidebar: logo and toggle, navigation, the conversation list, profile and log-out. Memoized:
// it renders when what it shows changes, not with every change of the frame.
import { memo, useEffect } from 'react';
import { Globe, Layers, LogOut, MessageSquare, Trash2 } from 'lucide-react';
import ConversationList from './ConversationList.jsx';
import { shellText } from './shell_texts.js';
import { safeImageSrc } from '../common/safe_url.js';
import { useLanguage } from '../common/language.js';
import { MARKS, markPainted } from '../common/start_marks.js';

function Avatar({ profile }) {
  const src = safeImageSrc(profile.avatarUrl);
  if (src) return <img className="avatar" src={src} alt="" />;
  const letter = (profile.name ?? '').trim().charAt(0);
  return <span className="avatar avatar-letter">{letter || 'U'}</span>;
}

export default memo(function Sidebar({
  collapsed,
  onToggle,
  view,
  onNewChat,
  onView,
  conversations,
  selectedId,
  onSelect,
  onDelete,
  onClearAll,
  profile,
  onProfile,
  onLogout,
}) {
  const language = useLanguage();
  const listed = conversations.length > 0;
  useEffect(() => {
    if (listed) markPainted(MARKS.conversationList);
  }, [listed]);
  const nav = [
    { key: 'chat', label: shellText(language, 'chat'), icon: MessageSquare, onClick: onNewChat },
    { key: 'workspace', label: 'Workspace', icon: Layers, onClick: () => onView('workspace') },
    {
      key: 'ecosystem',
      label: shellText(language, 'ecosystem'),
      icon: Globe,
      onClick: () => onView('ecosystem'),
    },
  ];
  return (
    <aside className={`sidebar${collapsed ? ' collapsed' : ''}`} data-testid="sidebar">
      <div className="sidebar-header">
        <img className="sidebar-logo" src="/app-logo.png" alt="ULVO" />
        {!collapsed && <span className="sidebar-title">ULVO Vexil</span>}
        <button
          type="button"
          className="sidebar-toggle"
          title={collapsed ? '펼치기' : '접기'}
          onClick={onToggle}
        >
          {collapsed ? '»' : '«'}
        </button>
      </div>

      <nav className="sidebar-nav">
        {nav.map(({ key, label, icon: Icon, onClick }) => (
          <button
            key={key}
            type="button"
            className={`nav-item${view === key ? ' active' : ''}`}
            title={label}
            aria-current={view === key ? 'page' : undefined}
            onClick={onClick}
          >
            <Icon size={18} />
            {!collapsed && <span className="nav-label">{label}</span>}
          </button>
        ))}
      </nav>

      <div className="sidebar-history">
        <div className="history-label-row">
          {!collapsed && (
            <span className="history-label">{shellText(language, 'recentChats')}</span>
          )}
          {!collapsed && conversations.length > 0 && (
            <button
              type="button"
              className="history-clear"
              title="대화 기록 삭제"
              onClick={onClearAll}
            >
              <Trash2 size={14} />
            </button>
          )}
        </div>
        <ConversationList
          conversations={conversations}
          selectedId={selectedId}
          collapsed={collapsed}
          onSelect={onSelect}
          onDelete={onDelete}
        />
      </div>

      <div className="sidebar-foot">
        <button type="button" className="profile" onClick={onProfile} title={profile.name}>
          <Avatar profile={profile} />
          {!collapsed && (
            <span className="profile-text">
              <span className="profile-name">{profile.name}</span>
              <span className="profile-email">{profile.email}</span>
            </span>
          )}
        </button>
        <button
          type="button"
          className="logout"
          title={shellText(language, 'logOut')}
          onClick={onLogout}
        >
          <LogOut size={16} />
          {!collapsed && <span>{shellText(language, 'logOut')}</span>}
        </button>
      </div>
    </aside>
  );
});
