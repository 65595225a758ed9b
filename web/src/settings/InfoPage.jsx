// The information page: the two legal texts and the version.
import { FileText, Info, ShieldCheck } from 'lucide-react';
import SettingsRow, { PageHeader } from './SettingsRow.jsx';
import { VERSION_FULL } from './settings_texts.js';

export default function InfoPage({ onBack, onOpen }) {
  return (
    <div className="settings-page">
      <PageHeader title="애플리케이션 정보" onBack={onBack} />
      <SettingsRow
        icon={FileText}
        gradient="from-slate-400 to-zinc-500"
        label="서비스 이용약관"
        onClick={() => onOpen('terms')}
      />
      <SettingsRow
        icon={ShieldCheck}
        gradient="from-emerald-400 to-teal-500"
        label="개인정보처리방침"
        onClick={() => onOpen('privacy')}
      />
      <SettingsRow
        icon={Info}
        gradient="from-purple-400 to-pink-400"
        label="버전"
        value={VERSION_FULL}
      />
    </div>
  );
}
