// Texts of the frame in its four languages.
export const shellTexts = {
  ko: {
    chat: '채팅',
    ecosystem: '에코시스템',
    recentChats: '최근 대화',
    fastCreative: 'Fast & Creative',
    deepContext: 'Deep Context',
    secureLogic: 'Secure Logic',
    researchFact: 'Research & Fact',
    liveTrends: 'Live Trends',
    logOut: '로그아웃',
    inputPlaceholder: '커리큘럼 입력하세요 (Shift+Enter로 줄바꿈)',
    query: '쿼리',
    dev: '개발',
    subAgent: '서브 에이전트',
    orchestrated: '자동 조율',
    harmonized: '협력 조화',
  },
  en: {
    chat: 'Chat',
    ecosystem: 'Ecosystem',
    recentChats: 'Recent Chats',
    fastCreative: 'Fast & Creative',
    deepContext: 'Deep Context',
    secureLogic: 'Secure Logic',
    researchFact: 'Research & Fact',
    liveTrends: 'Live Trends',
    logOut: 'Logout',
    inputPlaceholder: 'Enter curriculum (Shift+Enter for new line)',
    query: 'Query',
    dev: 'Development',
    subAgent: 'Sub-Agent',
    orchestrated: 'Auto Orchestration',
    harmonized: 'Harmonized Collaboration',
  },
  ja: {
    chat: 'チャット',
    ecosystem: 'エコシステム',
    recentChats: '最近のチャット',
    fastCreative: 'Fast & Creative',
    deepContext: 'Deep Context',
    secureLogic: 'Secure Logic',
    researchFact: 'Research & Fact',
    liveTrends: 'Live Trends',
    logOut: 'ログアウト',
    inputPlaceholder: 'カリキュラムを入力してください (Shift+Enterで改行)',
    query: 'クエリ',
    dev: '開発',
    subAgent: 'サブエージェント',
    orchestrated: '自動編成',
    harmonized: '調和協力',
  },
  zh: {
    chat: '聊天',
    ecosystem: '生态系统',
    recentChats: '最近聊天',
    fastCreative: 'Fast & Creative',
    deepContext: 'Deep Context',
    secureLogic: 'Secure Logic',
    researchFact: 'Research & Fact',
    liveTrends: 'Live Trends',
    logOut: '注销',
    inputPlaceholder: '输入课程 (Shift+Enter换行)',
    query: '查询',
    dev: '开发',
    subAgent: '子代理',
    orchestrated: '自动编排',
    harmonized: '和谐协作',
  },
};

// What the frame shows when a language lacks a key (note "RECENT CHATS", not the Korean text).
const FALLBACKS = {
  chat: '채팅',
  ecosystem: '에코시스템',
  recentChats: 'RECENT CHATS',
  logOut: '로그아웃',
  inputPlaceholder: shellTexts.ko.inputPlaceholder,
  query: '쿼리',
};

export function shellText(language, key) {
  return shellTexts[language]?.[key] ?? FALLBACKS[key] ?? '';
}

// Texts given only in Korean and English.
export function koOrEn(language, ko, en) {
  return language === 'ko' ? ko : en;
}
