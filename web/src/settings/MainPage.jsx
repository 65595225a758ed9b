// The first page of the settings window: two groups of rows leading to the other pages.
import {
  AudioLines,
  Brain,
  Database,
  Info,
  Monitor,
  Shield,
  Thermometer,
  User,
  Zap,
} from 'lucide-react';
import SettingsRow, { SettingsGroup } from './SettingsRow.jsx';
import { VERSION_SHORT } from './settings_texts.js';

// onOpen(page): go to a page; onStatistics and onHardware start their loads as well.
export default function MainPage({ settings, onOpen, onStatistics, onHardware, hardwareLoading }) {
  return (
    <div className="settings-page settings-main">
      <SettingsGroup title="계정 및 프로필">
        <SettingsRow
          icon={User}
          gradient="from-blue-400 to-indigo-400"
          label="프로필 정보"
          value={settings.userName}
          onClick={() => onOpen('account')}
        />
        <SettingsRow
          icon={Thermometer}
          gradient="from-cyan-400 to-blue-500"
          label="Vexil 3계층 통계"
          value="Real-time"
          onClick={onStatistics}
        />
      </SettingsGroup>
      <SettingsGroup title="ULVO 지능형 기능 설정">
        <SettingsRow
          icon={Monitor}
          gradient="from-indigo-500 to-purple-600"
          label="ULVO Omni-Control (시스템 협업)"
          value={settings.enableOmniControl ? 'On' : 'Off'}
          onClick={() => onOpen('apps')}
        />
        <SettingsRow
          icon={Shield}
          gradient="from-slate-400 to-zinc-500"
          label="안전 및 보안 (PII)"
          onClick={() => onOpen('security')}
        />
        <SettingsRow
          icon={Database}
          gradient="from-yellow-400 to-orange-400"
          label="데이터 제어 및 기록"
          onClick={() => onOpen('data')}
        />
        <SettingsRow
          icon={Brain}
          gradient="from-purple-500 to-pink-500"
          label="에이전트 (Agents)"
          onClick={() => onOpen('developer')}
        />
        <SettingsRow
          icon={AudioLines}
          gradient="from-violet-400 to-purple-500"
          label="음성 출력 (ElevenLabs)"
          onClick={() => onOpen('speech')}
        />
        <SettingsRow
          icon={Zap}
          gradient="from-yellow-500 to-orange-500"
          label="하드웨어 정보 (NPU/ANE)"
          value={hardwareLoading ? '로딩 중...' : undefined}
          onClick={hardwareLoading ? undefined : onHardware}
        />
        <SettingsRow
          icon={Info}
          gradient="from-gray-400 to-gray-600"
          label="정보 및 법적 고지"
          value={VERSION_SHORT}
          onClick={() => onOpen('info')}
        />
      </SettingsGroup>
    </div>
  );
}
