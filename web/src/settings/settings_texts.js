// Texts of the settings window in its four languages, and the window's fixed version texts.
export const settingsTexts = {
  ko: {
    title: '설정',
    accountProfile: '계정 및 프로필',
    profileInfo: '프로필 정보',
    features: 'ULVO 기능 기술 설정',
    omniControl: 'ULVO Omni-Control (시스템 협업)',
    security: '안전 및 보안 (PII)',
    data: '데이터 제어 및 기록',
    save: '설정 저장',
  },
  en: {
    title: 'Settings',
    accountProfile: 'Account & Profile',
    profileInfo: 'Profile Information',
    features: 'ULVO Features Settings',
    omniControl: 'ULVO Omni-Control (System Integration)',
    security: 'Security & Safety (PII)',
    data: 'Data Control & History',
    save: 'Save Settings',
  },
  ja: {
    title: '設定',
    accountProfile: 'アカウント＆プロフィール',
    profileInfo: 'プロフィール情報',
    features: 'ULVO機能設定',
    omniControl: 'ULVO Omni-Control (システム統合)',
    security: 'セキュリティ＆安全 (PII)',
    data: 'データ制御と履歴',
    save: '設定を保存',
  },
  zh: {
    title: '设置',
    accountProfile: '账户和资料',
    profileInfo: '资料信息',
    features: 'ULVO 功能设置',
    omniControl: 'ULVO Omni-Control (系统集成)',
    security: '安全和防护 (PII)',
    data: '数据控制和历史记录',
    save: '保存设置',
  },
};

const FALLBACKS = { title: '설정', save: '설정 저장' };

// The header title and the apply button fall back to Korean when a language lacks the key.
export function settingsText(language, key) {
  return settingsTexts[language]?.[key] || FALLBACKS[key] || settingsTexts.ko[key];
}

export const VERSION_SHORT = 'v1.4.0';
export const VERSION_FULL = 'v1.4.0 (Stable)';
export const SAVED_STATUS = '✅ 설정이 저장되었습니다.';
export const SAVE_FAILED_PREFIX = '저장: ';
