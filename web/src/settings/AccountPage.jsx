// The account page: avatar, user name and e-mail of the settings object, and the way to the
// password change.
import { useRef } from 'react';
import { Lock } from 'lucide-react';
import SettingsRow, { PageHeader } from './SettingsRow.jsx';
import { safeImageSrc } from '../common/safe_url.js';

// Reads a chosen picture as a data URL.
export function readAsDataUrl(file) {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result);
    reader.onerror = () => reject(reader.error);
    reader.readAsDataURL(file);
  });
}

export default function AccountPage({ settings, setField, onBack, onChangePassword }) {
  const picker = useRef(null);
  const avatar = safeImageSrc(settings.avatarUrl);

  async function upload(event) {
    const file = event.target.files?.[0];
    event.target.value = '';
    if (!file) return;
    try {
      setField('avatarUrl', await readAsDataUrl(file));
    } catch (err) {
      console.error('[SETTINGS] 프로필 이미지 읽기 실패:', err);
    }
  }

  return (
    <div className="settings-page">
      <PageHeader title="계정 정보" onBack={onBack} />
      <div className="settings-field">
        <span className="settings-field-label">프로필 이미지</span>
        <div className="settings-avatar-row">
          {avatar ? (
            <img className="settings-avatar" src={avatar} alt="" width={40} height={40} />
          ) : (
            <span className="settings-avatar empty" />
          )}
          <button
            type="button"
            className="button-secondary"
            onClick={() => picker.current?.click()}
          >
            업로드
          </button>
          <input
            ref={picker}
            type="file"
            accept="image/*"
            hidden
            data-testid="avatar-input"
            onChange={upload}
          />
        </div>
      </div>
      <label className="settings-field">
        <span className="settings-field-label">사용자 이름</span>
        <input
          type="text"
          name="userName"
          value={settings.userName}
          onChange={(e) => setField('userName', e.target.value)}
        />
      </label>
      <label className="settings-field">
        <span className="settings-field-label">이메일</span>
        <input
          type="text"
          name="userEmail"
          value={settings.userEmail}
          onChange={(e) => setField('userEmail', e.target.value)}
        />
      </label>
      <SettingsRow
        icon={Lock}
        gradient="from-orange-400 to-red-500"
        label="비밀번호 변경"
        onClick={onChangePassword}
      />
    </div>
  );
}
