// The root component: composes the frame's concerns (account, conversation list, composer, send,
// persona, voice, views) and hands each view what it shows and the callbacks it calls. The
// callbacks keep their identity, so the sidebar renders only when what it shows changes.
import { Suspense, useCallback, useEffect, useState } from 'react';
import Sidebar from './Sidebar.jsx';
import ChatView from './ChatView.jsx';
import { AboutBox, ConfirmBox } from './Boxes.jsx';
import {
  AuthGate,
  EcosystemView,
  SettingsWindow,
  VoiceVisualizer,
  WorkspaceView,
} from './lazy_views.js';
import StorageNotice from './StorageNotice.jsx';
import ViewBoundary from './ViewBoundary.jsx';
import { restoredTexts } from './conversations.js';
import { useAccount } from './use_account.js';
import { useComposer } from './use_composer.js';
import { useConversations } from './use_conversations.js';
import { useStartup } from './use_startup.js';
import { useViews } from './use_views.js';
import { useVoiceMode, useVoiceRecognition } from './use_voice.js';
import { usePersona } from '../chat/use_persona.js';
import { useSend } from '../chat/use_send.js';
import { ensureAnonymousUserId, readCachedUser } from '../backend/user_store.js';
import { LanguageContext, languageFromTag } from '../common/language.js';
import { storeBestEffort } from '../common/best_effort_store.js';

export { PLACEHOLDER_EMAIL, PLACEHOLDER_NAME } from './use_account.js';

const NO_SOURCES = [];

// What a view that fails to render says, and its way back.
const VIEW_FAILURES = {
  chat: { title: '채팅 화면을 표시하지 못했습니다.', backLabel: '새 대화' },
  workspace: { title: 'Workspace 화면을 표시하지 못했습니다.', backLabel: '채팅으로 돌아가기' },
  ecosystem: { title: '에코시스템 화면을 표시하지 못했습니다.', backLabel: '채팅으로 돌아가기' },
  settings: { title: '설정 화면을 표시하지 못했습니다.', backLabel: '채팅으로 돌아가기' },
};

export default function App() {
  const [language] = useState(() => languageFromTag(globalThis.navigator?.language));
  const [userId] = useState(() => ensureAnonymousUserId());
  const account = useAccount();
  const views = useViews();
  const conversations = useConversations();
  const listActions = conversations.actions;
  const composer = useComposer();
  const persona = usePersona();
  const chatShown = account.signedIn && views.view === 'chat';
  const voice = useVoiceMode({ shown: chatShown });
  const send = useSend({
    composer,
    conversations: listActions,
    readPersona: persona.read,
    language,
    userId,
    speakAnswer: voice.speakAnswer,
  });
  useVoiceRecognition(voice, {
    shown: chatShown,
    setInputText: composer.setInputText,
    sendText: send.sendText,
    showError: (text) => send.setResponseText(text, listActions.selectedId()),
  });

  useStartup({
    onSettings: (config) => {
      if (config.userName) account.applySettings(config);
      persona.applySettings(config);
    },
    loadList: listActions.load,
    events: {
      setTokens: send.setTokens,
      appendResponse: send.appendResponse,
      setView: views.setView,
      openAbout: views.openAbout,
      toggleSidebar: views.toggleSidebar,
      setOverlay: views.setOverlay,
    },
  });

  const { setView, setOverlay, closeOverlay, toggleSidebar, askConfirmation } = views;
  const { select, remove, clearAll } = listActions;
  const { setInputText, clear: clearComposer, attach } = composer;
  const { setResponseText, reset: resetSend } = send;

  const newConversation = useCallback(() => {
    setView('chat');
    select(null);
    clearComposer();
    resetSend();
  }, [setView, select, clearComposer, resetSend]);

  const selectConversation = useCallback(
    (entry) => {
      const texts = restoredTexts(entry);
      select(entry);
      setView('chat');
      setInputText(texts.input);
      setResponseText(texts.response, entry.id);
    },
    [select, setView, setInputText, setResponseText],
  );

  const deleteConversation = useCallback(
    (id) => {
      if (remove(id)) newConversation();
    },
    [remove, newConversation],
  );

  const askClearAll = useCallback(() => askConfirmation(clearAll), [askConfirmation, clearAll]);
  const openSettings = useCallback(() => setView('settings'), [setView]);
  const backToChat = useCallback(() => setView('chat'), [setView]);

  const { applySettings: applyAccountSettings } = account;
  const { applySettings: applyPersonaSettings } = persona;
  const settingsSaved = useCallback(
    (settings) => {
      applyAccountSettings(settings);
      applyPersonaSettings(settings);
      storeBestEffort(
        'modelType',
        settings.modelType ?? '',
        '[SETTINGS] 모델 선택을 저장하지 못했습니다:',
      );
    },
    [applyAccountSettings, applyPersonaSettings],
  );

  const attachFile = useCallback(
    (name, path) => {
      attach(name, path);
      closeOverlay();
    },
    [attach, closeOverlay],
  );

  // While the check at start runs, a user with no cached record will most likely see the gate:
  // fetch its chunk meanwhile.
  useEffect(() => {
    if (!readCachedUser()) AuthGate.preload().catch(() => {});
  }, []);

  if (!account.checked) return null;

  if (!account.signedIn) {
    return (
      <LanguageContext.Provider value={language}>
        <Suspense fallback={null}>
          <AuthGate onSuccess={account.authSucceeded} />
        </Suspense>
      </LanguageContext.Provider>
    );
  }

  let main;
  if (views.view === 'settings') {
    main = (
      <SettingsWindow
        onClose={backToChat}
        onSaved={settingsSaved}
        onClearAllConversations={clearAll}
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
        sources={conversations.selected ? send.sourcesOf(conversations.selected.id) : NO_SOURCES}
        composer={composer}
        voice={voice}
        overlay={views.overlay}
        onOverlay={setOverlay}
        onSelectFile={attachFile}
        onView={setView}
        onNewConversation={newConversation}
      />
    );
  }

  return (
    <LanguageContext.Provider value={language}>
      <div className={`app${views.sidebarCollapsed ? ' sidebar-collapsed' : ''}`}>
        <Sidebar
          collapsed={views.sidebarCollapsed}
          onToggle={toggleSidebar}
          view={views.view}
          onNewChat={newConversation}
          onView={setView}
          conversations={conversations.conversations}
          selectedId={conversations.selected?.id}
          onSelect={selectConversation}
          onDelete={deleteConversation}
          onClearAll={askClearAll}
          profile={account.profile}
          onProfile={openSettings}
          onLogout={account.logOut}
        />
        <main className="main-area">
          {conversations.storageNotice && (
            <StorageNotice
              notice={conversations.storageNotice}
              onClose={listActions.dismissStorageNotice}
            />
          )}
          <ViewBoundary
            key={views.view}
            {...(VIEW_FAILURES[views.view] ?? VIEW_FAILURES.chat)}
            onBack={views.view === 'chat' ? newConversation : () => setView('chat')}
          >
            <Suspense fallback={null}>{main}</Suspense>
          </ViewBoundary>
        </main>
        {voice.mode !== 'off' && (
          <Suspense fallback={null}>
            <VoiceVisualizer
              mode={voice.mode}
              active
              stopped={voice.recognition.stopped}
              error={voice.recognition.error}
              onClose={voice.turnOff}
            />
          </Suspense>
        )}
        {views.aboutOpen && <AboutBox onClose={views.closeAbout} />}
        {views.confirmOpen && (
          <ConfirmBox onOk={views.confirm} onCancel={views.cancelConfirmation} />
        )}
      </div>
    </LanguageContext.Provider>
  );
}
