// The settings window: header, the current page, and the footer with the status and the apply
// button. It gets close, saved (with the settings object) and the frame's way of clearing every
// conversation.
import { useEffect, useRef, useState } from 'react';
import { languageFromTag } from '../common/language.js';
import { readAnonymousUserId } from '../backend/user_store.js';
import { statisticsBase } from '../backend/client.js';
import MainPage from './MainPage.jsx';
import AccountPage from './AccountPage.jsx';
import ChangePasswordForm from './ChangePasswordForm.jsx';
import AppsPage from './AppsPage.jsx';
import SecurityPage from './SecurityPage.jsx';
import DataPage from './DataPage.jsx';
import DeveloperPage from './DeveloperPage.jsx';
import HardwarePage from './HardwarePage.jsx';
import InfoPage from './InfoPage.jsx';
import LegalPage from './LegalPage.jsx';
import VexilStatsPage from './VexilStatsPage.jsx';
import SpeechPage from './SpeechPage.jsx';
import { PRIVACY_TEXT, TERMS_TEXT } from './legal_texts.js';
import { settingsText } from './settings_texts.js';
import { useSettingsForm } from './use_settings_form.js';
import { useSpeechFields } from './use_speech_fields.js';
import { useNpuReport } from './use_npu_report.js';
import { useAgentDetection } from './use_agent_detection.js';
import { useVexilStatistics } from './use_vexil_statistics.js';
import { useEscapeCloses } from '../common/use_escape.js';
import './settings.css';

export const BACK_TO_ACCOUNT_MS = 2000;

export default function SettingsWindow({ onClose, onSaved, onClearAllConversations }) {
  const [language] = useState(() => languageFromTag(globalThis.navigator?.language));
  const [userId] = useState(readAnonymousUserId);
  const [page, setPage] = useState('main');
  const speech = useSpeechFields();
  const form = useSettingsForm({ onSaved, extraSave: speech.save });
  const npu = useNpuReport();
  const detection = useAgentDetection();
  const statistics = useVexilStatistics(userId);
  const backTimer = useRef(null);
  useEffect(() => () => clearTimeout(backTimer.current), []);
  useEscapeCloses(true, onClose);

  const toMain = () => setPage('main');
  const common = { settings: form.settings, setField: form.setField, onBack: toMain };

  let content;
  switch (page) {
    case 'account':
      content = <AccountPage {...common} onChangePassword={() => setPage('changePassword')} />;
      break;
    case 'changePassword':
      content = (
        <div className="settings-layer" onClick={() => setPage('account')}>
          <div className="settings-layer-panel" onClick={(e) => e.stopPropagation()}>
            <ChangePasswordForm
              onSuccess={() => {
                backTimer.current = setTimeout(() => setPage('account'), BACK_TO_ACCOUNT_MS);
              }}
            />
          </div>
        </div>
      );
      break;
    case 'apps':
      content = <AppsPage {...common} />;
      break;
    case 'security':
      content = <SecurityPage {...common} />;
      break;
    case 'data':
      content = <DataPage onBack={toMain} onClearAllConversations={onClearAllConversations} />;
      break;
    case 'developer':
      content = (
        <DeveloperPage
          agents={detection.agents}
          running={detection.running}
          onDetect={detection.detect}
          onBack={toMain}
        />
      );
      break;
    case 'speech':
      content = <SpeechPage speech={speech} onBack={toMain} />;
      break;
    case 'hardware':
      content = <HardwarePage report={npu.report} loading={npu.loading} onBack={toMain} />;
      break;
    case 'info':
      content = <InfoPage onBack={toMain} onOpen={setPage} />;
      break;
    case 'terms':
      content = (
        <LegalPage title="서비스 이용약관" text={TERMS_TEXT} onBack={() => setPage('info')} />
      );
      break;
    case 'privacy':
      content = (
        <LegalPage title="개인정보처리방침" text={PRIVACY_TEXT} onBack={() => setPage('info')} />
      );
      break;
    case 'vexil':
      content = (
        <VexilStatsPage
          userId={userId}
          base={statisticsBase()}
          system={statistics.system}
          user={statistics.user}
          loading={statistics.loading}
          onRefresh={statistics.load}
          onBack={toMain}
        />
      );
      break;
    default:
      content = (
        <MainPage
          settings={form.settings}
          onOpen={setPage}
          onStatistics={() => {
            setPage('vexil');
            statistics.load();
          }}
          onHardware={() => npu.load(() => setPage('hardware'))}
          hardwareLoading={npu.loading}
        />
      );
  }

  return (
    <div className="settings-backdrop" onClick={onClose}>
      <div
        className="settings-window view-fade"
        data-testid="settings-window"
        data-page={page}
        role="dialog"
        aria-label={settingsText(language, 'title')}
        onClick={(e) => e.stopPropagation()}
      >
        <header className="settings-header">
          <h2>{settingsText(language, 'title')}</h2>
          <button
            type="button"
            className="icon-button settings-close"
            aria-label="닫기"
            onClick={onClose}
          >
            ×
          </button>
        </header>
        {/* A box of its own for each page: a page opens at its top, never at the scroll the page
            before was left at (the main page is taller than its area in a small window). */}
        <div className="settings-content" key={page}>
          {content}
        </div>
        <footer className="settings-footer">
          <span className="settings-status" role="status">
            {form.status}
          </span>
          <button type="button" className="button-primary settings-apply" onClick={form.apply}>
            {settingsText(language, 'save')}
          </button>
        </footer>
      </div>
    </div>
  );
}
