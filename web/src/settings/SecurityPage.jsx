// The security page: the PII scrubbing level and the encryption switch.
import { PageHeader, Switch } from './SettingsRow.jsx';

export const PII_LEVELS = [
  ['Strict', 'Strict (강력함)'],
  ['Standard', 'Standard (표준)'],
  ['Disabled', 'Disabled (해제)'],
];

export default function SecurityPage({ settings, setField, onBack }) {
  return (
    <div className="settings-page">
      <PageHeader title="안전 및 보안 (Wardelin)" onBack={onBack} />
      <label className="settings-field">
        <span className="settings-field-label">개인정보 보호(PII) 수준</span>
        <select
          value={settings.piiScrubbingLevel}
          onChange={(e) => setField('piiScrubbingLevel', e.target.value)}
        >
          {/* A stored value outside the list stays visible and is kept until the user picks another. */}
          {!PII_LEVELS.some(([value]) => value === settings.piiScrubbingLevel) && (
            <option value={settings.piiScrubbingLevel}>{settings.piiScrubbingLevel}</option>
          )}
          {PII_LEVELS.map(([value, label]) => (
            <option key={value} value={value}>
              {label}
            </option>
          ))}
        </select>
      </label>
      <div className="settings-toggle-row">
        <div>
          <div className="settings-toggle-label">로컬 데이터 암호화</div>
          <p className="settings-description">디스크에 저장되는 모든 설정과 기록을 암호화합니다.</p>
        </div>
        <Switch
          label="로컬 데이터 암호화"
          checked={settings.encryptionEnabled}
          onChange={(on) => setField('encryptionEnabled', on)}
        />
      </div>
    </div>
  );
}
