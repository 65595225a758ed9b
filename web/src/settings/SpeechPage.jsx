// The speech-output page: the text-to-speech service key (never shown back) and the voice id,
// both stored by the apply button.
import { PageHeader } from './SettingsRow.jsx';

export const KEY_STORED_PLACEHOLDER = '저장된 키가 있습니다 (바꾸려면 새 키 입력)';
export const KEY_EMPTY_PLACEHOLDER = 'API 키 입력';

export default function SpeechPage({ speech, onBack }) {
  return (
    <div className="settings-page">
      <PageHeader title="음성 출력 (ElevenLabs)" onBack={onBack} />
      <label className="settings-field">
        <span className="settings-field-label">ElevenLabs API 키</span>
        <input
          type="password"
          autoComplete="off"
          spellCheck={false}
          value={speech.newKey}
          placeholder={
            speech.hasKey && !speech.newKey ? KEY_STORED_PLACEHOLDER : KEY_EMPTY_PLACEHOLDER
          }
          onChange={(e) => speech.setNewKey(e.target.value)}
        />
      </label>
      {speech.hasKey && !speech.newKey && (
        <button type="button" className="button-secondary" onClick={speech.removeKey}>
          저장된 키 삭제
        </button>
      )}
      <label className="settings-field">
        <span className="settings-field-label">음성 ID</span>
        <input
          type="text"
          spellCheck={false}
          value={speech.voiceId}
          onChange={(e) => speech.setVoiceId(e.target.value)}
        />
      </label>
      <p className="settings-description">
        키는 운영체제의 자격 증명 저장소에 보관되며 화면에 다시 표시되지 않습니다. 변경 사항은 "설정
        저장"을 누르면 저장됩니다.
      </p>
    </div>
  );
}
