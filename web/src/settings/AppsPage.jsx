// The Omni-Control page: one switch of the settings object.
import { PageHeader, Switch } from './SettingsRow.jsx';

export default function AppsPage({ settings, setField, onBack }) {
  return (
    <div className="settings-page">
      <PageHeader title="ULVO Omni-Control" onBack={onBack} />
      <div className="settings-toggle-row">
        <div>
          <div className="settings-toggle-label">Omni-Control 활성화</div>
          <p className="settings-description">
            AI가 macOS의 다른 애플리케이션을 직접 제어하고 협업하도록 허용합니다.
          </p>
        </div>
        <Switch
          label="Omni-Control 활성화"
          checked={settings.enableOmniControl}
          onChange={(on) => setField('enableOmniControl', on)}
        />
      </div>
    </div>
  );
}
