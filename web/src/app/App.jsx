// The root component: all interface state lives here and is passed down (no router, no store).
import React, { useCallback, useEffect, useRef, useState } from 'react';
import Sidebar from './Sidebar.jsx';
import ChatView from './ChatView.jsx';
import WorkspaceView from './WorkspaceView.jsx';
import { AboutBox, ConfirmBox } from './Boxes.jsx';
import { languageFromTag } from './shell_texts.js';
import {
  clearStoredConversations,
  loadConversations,
  recordExchange,
  restoredTexts,
  storeConversations,
} from './conversations.js';
import { frameEventHandlers, registerFrameListeners } from './native_events.js';
import AuthGate from '../settings/AuthGate.jsx';
import SettingsWindow from '../settings/SettingsWindow.jsx';
import EcosystemView from '../ecosystem/EcosystemView.jsx';
import { DEFAULT_PERSONA, labelOf } from '../chat/personas.js';
import { handleCommand } from '../chat/handle_command.js';
import { startVoiceInput, stopVoiceInput, speak } from '../voice/voice_input.js';
import { installDebugTools } from '../voice/debug_tools.js';
import { bridgeAvailable, invokeCommand } from '../shell/bridge.js';
import { getCurrentUser, logout } from '../backend/client.js';
import { deleteToken, readToken } from '../backend/token_store.js';
import {
  clearCachedUser,
  ensureAnonymousUserId,
  readCachedUser,
  writeCachedUser,
} from '../backend/user_store.js';

export const PLACEHOLDER_NAME = 'DevUser';
export const PLACEHOLDER_EMAIL = 'dev@ulvo.local';
const VOICE_CYCLE = { off: 'input', input: 'output', output: 'off' };

function placeholderUser() {
  return { username: PLACEHOLDER_NAME, email: PLACEHOLDER_EMAIL, created_at: new Date().toISOString() };
}

export default function App() {
  const [language] = useState(() => languageFromTag(globalThis.navigator?.language));
  const [userId] = useState(() => ensureAnonymousUserId());
  const [signedIn, setSignedIn] = useState(false);
  const [user, setUser] = useState(null);
  const [profile, setProfile] = useState({ name: PLACEHOLDER_NAME, email: '', avatarUrl: '' });
  const [view, setView] = useState('chat');
  const [sidebarCollapsed, setSidebarCollapsed] = useState(false);
  const [overlay, setOverlay] = useState('none');
  const [sendMode, setSendMode] = useState('chat');
  const [voiceMode, setVoiceMode] = useState('off');
  const [conversations, setConversations] = useState([]);
  const [selected, setSelected] = useState(null);
  const [inputText, setInputText] = useState('');
  const [attachments, setAttachments] = useState([]);
  const [status, setStatus] = useState('IDLE');
  const [responseText, setResponseText] = useState('');
  const [tokens, setTokens] = useState({ input: 0, output: 0, total: 0 });
  const [sources, setSources] = useState([]);
  const [steps, setSteps] = useState([]);
  const [poolState, setPoolState] = useState(null);
  const [persona, setPersona] = useState(DEFAULT_PERSONA);
  const [personaLabel, setPersonaLabel] = useState(labelOf(DEFAULT_PERSONA));
  const [aboutOpen, setAboutOpen] = useState(false);
  const [confirmAction, setConfirmAction] = useState(null); // the action the box runs on OK

  // Timers (voice, send) act on the state of the moment they fire, not of when they were set.
  const current = useRef({});
  current.current = { inputText, attachments, sendMode, persona, language, userId, selected, voiceMode, conversations };

  const signInWith = useCallback((u) => {
    setUser(u);
    setProfile((p) => ({ ...p, name: u?.username ?? p.name, email: u?.email ?? p.email }));
    setSignedIn(true);
  }, []);

  useEffect(() => {
    installDebugTools();
  }, []);

  // Start-up: sign-in check, settings then list, and the window-event listeners, each on its own.
  useEffect(() => {
    let cancelled = false;
    const live = (fn) => (...args) => {
      if (!cancelled) fn(...args);
    };

    (async () => {
      const token = await readToken();
      const cached = readCachedUser();
      if (token && cached) {
        live(signInWith)(cached);
        return;
      }
      if (token) {
        try {
          const u = await getCurrentUser();
          writeCachedUser(u);
          live(signInWith)(u);
        } catch (err) {
          console.error('[AUTH] 저장된 로그인 확인 실패:', err?.message ?? err);
          await deleteToken();
          clearCachedUser();
          live(setSignedIn)(false);
          live(setProfile)((p) => ({ ...p, name: PLACEHOLDER_NAME, email: PLACEHOLDER_EMAIL }));
        }
        return;
      }
      const u = placeholderUser();
      live(setUser)(u);
      live(setProfile)((p) => ({ ...p, name: u.username, email: u.email }));
    })();

    (async () => {
      let config;
      try {
        config = await invokeCommand('load_config');
      } catch (err) {
        console.error('[CONFIG] load_config 실패:', err);
        return;
      }
      if (cancelled) return;
      if (config?.userName) {
        setProfile({ name: config.userName, email: config.userEmail ?? '', avatarUrl: config.avatarUrl ?? '' });
      }
      if (config?.modelType) {
        setPersona(config.modelType);
        setPersonaLabel(labelOf(config.modelType));
      }
      const { list, error } = loadConversations();
      if (error) console.error('히스토리 파싱 실패:', error);
      setConversations(list);
    })();

    let stops = [];
    if (bridgeAvailable) {
      const handlers = frameEventHandlers({
        setTokens: live(setTokens),
        appendResponse: live((text) => setResponseText((r) => r + text)),
        setView: live(setView),
        openAbout: live(() => setAboutOpen(true)),
        toggleSidebar: live(() => setSidebarCollapsed((c) => !c)),
        setOverlay: live(setOverlay),
      });
      registerFrameListeners(handlers).then((registered) => {
        if (cancelled) registered.forEach((stop) => stop());
        else stops = registered;
      });
    } else {
      console.info('[EVENTS] 데스크톱 셸이 없어 창 이벤트를 받지 않습니다 (웹 모드).');
    }

    return () => {
      cancelled = true;
      stops.forEach((stop) => stop());
    };
  }, [signInWith]);

  const saveList = useCallback((list) => {
    setConversations(list);
    storeConversations(list);
  }, []);

  const newConversation = useCallback(() => {
    setView('chat');
    setSelected(null);
    setInputText('');
    setResponseText('');
    setAttachments([]);
    setStatus('IDLE');
  }, []);

  function selectConversation(entry) {
    const texts = restoredTexts(entry);
    setSelected(entry);
    setView('chat');
    setInputText(texts.input);
    setResponseText(texts.response);
    console.log('[CHAT] 대화 선택:', entry.id);
  }

  function deleteConversation(id) {
    saveList(current.current.conversations.filter((c) => c.id !== id));
    if (current.current.selected?.id === id) newConversation();
  }

  function askClearAll() {
    setConfirmAction(() => () => {
      setConversations([]);
      clearStoredConversations();
    });
  }

  // The save step of a send (the chat flow calls it), and late answers of the workspace path.
  const commitExchange = useCallback(
    (text, answer) => {
      const { conversations: list, selected: sel } = current.current;
      const next = recordExchange(list, sel, text, answer);
      saveList(next.list);
      setSelected(next.selected);
      current.current = { ...current.current, conversations: next.list, selected: next.selected };
      return next.selected;
    },
    [saveList],
  );

  const updateAnswer = useCallback(
    (id, answer) => {
      const list = current.current.conversations;
      const target = list.find((c) => c.id === id);
      if (!target) return;
      const messages = [...(target.messages ?? [])];
      if (messages.length > 0) messages[messages.length - 1] = { ...messages[messages.length - 1], content: answer };
      const updated = { ...target, response: answer, messages };
      saveList(list.map((c) => (c.id === id ? updated : c)));
      setSelected((s) => (s?.id === id ? updated : s));
    },
    [saveList],
  );

  const runSend = useCallback(() => {
    return handleCommand({
      state: { ...current.current },
      set: {
        status: setStatus,
        responseText: setResponseText,
        tokens: setTokens,
        sources: setSources,
        steps: setSteps,
        poolState: setPoolState,
        inputText: setInputText,
      },
      commitExchange,
      updateAnswer,
      speak,
    }).catch((err) => {
      console.error('[HANDLER] 예상치 못한 에러:', err);
      setResponseText(`❌ 오류: ${err?.message ?? err}`);
      setStatus('IDLE');
    });
  }, [commitExchange, updateAnswer]);

  const sendText = useCallback(
    (text) => {
      if (text.trim() === '') return;
      setInputText(text);
      current.current = { ...current.current, inputText: text };
      setTimeout(runSend, 100);
    },
    [runSend],
  );

  // Voice: recognition runs exactly while the mode is "input".
  useEffect(() => {
    if (voiceMode !== 'input') return undefined;
    startVoiceInput({
      onRecordingStart: () => console.log('[VOICE] Recording started'),
      onRecordingStop: () => console.log('[VOICE] Recording stopped'),
      onTranscription: (text) => {
        setInputText(text);
        setTimeout(() => {
          try {
            sendText(text);
          } catch (err) {
            console.error('[VOICE] Failed to send message:', err);
          }
        }, 500);
      },
      onError: (err) => {
        console.error('[VOICE] STT Error:', err);
        setResponseText(`음성 인식 오류: ${err?.message ?? err}`);
      },
    });
    return () => stopVoiceInput();
  }, [voiceMode, sendText]);

  useEffect(() => {
    const onKey = (e) => {
      if (e.key === 'Escape') setVoiceMode((m) => (m === 'off' ? m : 'off'));
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  async function handleLogout() {
    await logout();
    setSignedIn(false);
    setUser(null);
  }

  async function handleAuthSuccess() {
    try {
      const u = await getCurrentUser();
      writeCachedUser(u);
      signInWith(u);
      console.log('[AUTH] 로그인 완료:', u.username);
    } catch (err) {
      console.error('[AUTH] 사용자 정보 조회 실패:', err?.message ?? err);
    }
  }

  function handleSettingsSaved(settings) {
    setProfile({ name: settings.userName ?? '', email: settings.userEmail ?? '', avatarUrl: settings.avatarUrl ?? '' });
    if (settings.modelType) {
      setPersona(settings.modelType);
      setPersonaLabel(labelOf(settings.modelType));
    }
    localStorage.setItem('modelType', settings.modelType ?? '');
  }

  async function selectPersona(id) {
    setPersona(id);
    setPersonaLabel(labelOf(id));
    if (!bridgeAvailable) return;
    try {
      const config = await invokeCommand('load_config');
      await invokeCommand('save_config', { config: { ...config, modelType: id } });
    } catch (err) {
      console.error('Model change error:', err);
    }
  }

  function attachFile(name, path) {
    setAttachments((list) => (list.some((a) => a.path === path) ? list : [...list, { name, path }]));
    setOverlay('none');
  }

  if (!signedIn) {
    return <AuthGate onSuccess={handleAuthSuccess} />;
  }

  let main;
  if (view === 'settings') {
    main = <SettingsWindow onClose={() => setView('chat')} onSaved={handleSettingsSaved} />;
  } else if (view === 'workspace') {
    main = <WorkspaceView language={language} onModeChange={() => setView('chat')} />;
  } else if (view === 'ecosystem') {
    main = <EcosystemView language={language} />;
  } else {
    main = (
      <ChatView
        language={language}
        user={user}
        selected={selected}
        persona={persona}
        personaLabel={personaLabel}
        onSelectPersona={selectPersona}
        overlay={overlay}
        setOverlay={setOverlay}
        onSelectFile={attachFile}
        voiceMode={voiceMode}
        setVoiceMode={setVoiceMode}
        onCycleVoice={() => setVoiceMode((m) => VOICE_CYCLE[m])}
        attachments={attachments}
        onRemoveAttachment={(path) => setAttachments((list) => list.filter((a) => a.path !== path))}
        inputText={inputText}
        onInputText={setInputText}
        onSend={runSend}
        sendMode={sendMode}
        onToggleSendMode={() => setSendMode((m) => (m === 'chat' ? 'workspace' : 'chat'))}
        onView={setView}
        status={status}
        steps={steps}
        sources={sources}
        poolState={poolState}
        responseText={responseText}
        tokens={tokens}
      />
    );
  }

  return (
    <div className={`app${sidebarCollapsed ? ' sidebar-collapsed' : ''}`}>
      <Sidebar
        collapsed={sidebarCollapsed}
        onToggle={() => setSidebarCollapsed((c) => !c)}
        language={language}
        view={view}
        onNewChat={newConversation}
        onView={setView}
        conversations={conversations}
        selectedId={selected?.id}
        onSelect={selectConversation}
        onDelete={deleteConversation}
        onClearAll={askClearAll}
        profile={profile}
        onProfile={() => setView('settings')}
        onLogout={handleLogout}
      />
      <main className="main-area">{main}</main>
      {aboutOpen && <AboutBox onClose={() => setAboutOpen(false)} />}
      {confirmAction && (
        <ConfirmBox
          onOk={() => {
            confirmAction();
            setConfirmAction(null);
          }}
          onCancel={() => setConfirmAction(null)}
        />
      )}
    </div>
  );
}
