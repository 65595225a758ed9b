// The root component: composes the frame's concerns (account, conversation list, composer, send,
// persona, voice, views) and hands each view what it shows and the callbacks it calls.
import { useCallback, useState } from 'react';
import Sidebar from './Sidebar.jsx';
import ChatView from './ChatView.jsx';
import WorkspaceView from './WorkspaceView.jsx';
import { AboutBox, ConfirmBox } from './Boxes.jsx';
import { restoredTexts } from './conversations.js';
import { useAccount } from './use_account.js';
import { useComposer } from './use_composer.js';
import { useConversations } from './use_conversations.js';
import { useStartup } from './use_startup.js';
import { useViews } from './use_views.js';
import { useVoiceMode, useVoiceRecognition } from './use_voice.js';
import AuthGate from '../settings/AuthGate.jsx';
import SettingsWindow from '../settings/SettingsWindow.jsx';
import EcosystemView from '../ecosystem/EcosystemView.jsx';
import { usePersona } from '../chat/use_persona.js';
import { useSend } from '../chat/use_send.js';
import { ensureAnonymousUserId } from '../backend/user_store.js';
import { LanguageContext, languageFromTag } from '../common/language.js';

export { PLACEHOLDER_EMAIL, PLACEHOLDER_NAME } from './use_account.js';

export default function App() {
  const [language] = useState(() => languageFromTag(globalThis.navigator?.language));
  const [userId] = useState(() => ensureAnonymousUserId());
  const account = useAccount();
  const views = useViews();
  const conversations = useConversations();
  const composer = useComposer();
  const persona = usePersona();
  const voice = useVoiceMode();
  const send = useSend({
    composer,
    conversations,
    readPersona: persona.read,
    language,
    userId,
    speakAnswer: voice.speakAnswer,
  });
  useVoiceRecognition(voice.mode, {
    setInputText: composer.setInputText,
    sendText: send.sendText,
    showError: send.setResponseText,
  });

  useStartup({
    onSettings: (config) => {
      if (config.userName) account.applySettings(config);
      persona.applySettings(config);
    },
    loadList: conversations.load,
    events: {
      setTokens: send.setTokens,
      appendResponse: send.appendResponse,
      setView: views.setView,
      openAbout: views.openAbout,
      toggleSidebar: views.toggleSidebar,
      setOverlay: views.setOverlay,
    },
  });

  const newConversation = useCallback(() => {
    views.setView('chat');
    conversations.select(null);
    composer.clear();
    send.reset();
  }, [views, conversations, composer, send]);

  function selectConversation(entry) {
    const texts = restoredTexts(entry);
    conversations.select(entry);
    views.setView('chat');
    composer.setInputText(texts.input);
    send.setResponseText(texts.response);
  }

  function deleteConversation(id) {
    if (conversations.remove(id)) newConversation();
  }

  function settingsSaved(settings) {
    account.applySettings(settings);
    persona.applySettings(settings);
    localStorage.setItem('modelType', settings.modelType ?? '');
  }

  function attachFile(name, path) {
    composer.attach(name, path);
    views.closeOverlay();
  }

  if (!account.signedIn) {
    return (
      <LanguageContext.Provider value={language}>
        <AuthGate onSuccess={account.authSucceeded} />
      </LanguageContext.Provider>
    );
  }

  let main;
  if (views.view === 'settings') {
    main = (
      <SettingsWindow
        onClose={() => views.setView('chat')}
        onSaved={settingsSaved}
        onClearAllConversations={conversations.clearAll}
      />
    );
  } else if (views.view === 'workspace') {
    main = <WorkspaceView />;
  } else if (views.view === 'ecosystem') {
    main = <EcosystemView />;
  } else {
    main = (
      <ChatView
        user={account.user}
        conversation={conversations.selected}
        persona={persona}
        send={send}
        sources={conversations.selected ? send.sourcesOf(conversations.selected.id) : []}
        composer={composer}
        voice={voice}
        overlay={views.overlay}
        onOverlay={views.setOverlay}
        onSelectFile={attachFile}
        onView={views.setView}
      />
    );
  }

  return (
    <LanguageContext.Provider value={language}>
      <div className={`app${views.sidebarCollapsed ? ' sidebar-collapsed' : ''}`}>
        <Sidebar
          collapsed={views.sidebarCollapsed}
          onToggle={views.toggleSidebar}
          view={views.view}
          onNewChat={newConversation}
          onView={views.setView}
          conversations={conversations.conversations}
          selectedId={conversations.selected?.id}
          onSelect={selectConversation}
          onDelete={deleteConversation}
          onClearAll={() => views.askConfirmation(conversations.clearAll)}
          profile={account.profile}
          onProfile={() => views.setView('settings')}
          onLogout={account.logOut}
        />
        <main className="main-area">{main}</main>
        {views.aboutOpen && <AboutBox onClose={views.closeAbout} />}
        {views.confirmOpen && (
          <ConfirmBox onOk={views.confirm} onCancel={views.cancelConfirmation} />
        )}
      </div>
    </LanguageContext.Provider>
  );
}
