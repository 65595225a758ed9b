// The view's fixed texts: the i18n table, the provider table with its key guides, and the choices
// of the generator forms.

export const VIEW_TEXTS = {
  ko: {
    subtitle: '지능형 에이전트의 프로젝트와 기술 생태계를 관리합니다.',
    projects: '프로젝트',
    agents: '에이전트',
  },
  en: {
    subtitle: 'Manage intelligent agent projects and technical ecosystem.',
    projects: 'Projects',
    agents: 'Agents',
  },
  ja: {
    subtitle: 'インテリジェントエージェントのプロジェクトと技術エコシステムを管理します。',
    projects: 'プロジェクト',
    agents: 'エージェント',
  },
  zh: { subtitle: '管理智能代理项目和技术生态系统。', projects: '项目', agents: '代理' },
};

// Korean is the fallback for a language or a key the table lacks.
export function viewText(language, key) {
  return VIEW_TEXTS[language]?.[key] ?? VIEW_TEXTS.ko[key];
}

// detectKey: the key of the detected-agents map; keyPage: where the provider hands out API keys.
export const PROVIDERS = [
  {
    id: 'openai',
    name: 'GPT-4',
    picture: '/openai.png',
    model: 'gpt-4',
    label: 'OpenAI',
    detectKey: 'GPT-4',
    keyPage: 'https://platform.openai.com/api-keys',
    mark: '🟢',
    cardLabel: 'OpenAI GPT',
    guide: [
      'OpenAI 플랫폼 사이트(platform.openai.com)를 방문합니다.',
      'OpenAI 계정으로 로그인합니다.',
      'API Keys 메뉴에서 "Create new secret key"를 눌러 새 키를 만듭니다.',
      '만들어진 키를 복사합니다 (다시 볼 수 없으니 바로 복사하세요).',
      '복사한 키를 아래 입력란에 붙여넣습니다.',
    ],
  },
  {
    id: 'anthropic',
    name: 'Claude',
    picture: '/anthropic.png',
    model: 'claude-3-opus',
    label: 'Anthropic',
    detectKey: 'Claude-3',
    keyPage: 'https://console.anthropic.com/settings/keys',
    mark: '🔴',
    cardLabel: 'Anthropic Claude',
    guide: [
      'Anthropic 콘솔(console.anthropic.com)을 방문합니다.',
      'Anthropic 계정으로 로그인합니다.',
      'API Keys 메뉴에서 "Create Key"를 눌러 새 키를 만듭니다.',
      '만들어진 키를 복사합니다.',
      '복사한 키를 아래 입력란에 붙여넣습니다.',
    ],
  },
  {
    id: 'google',
    name: 'Gemini',
    picture: '/gemini.png',
    model: 'gemini-pro',
    label: 'Google',
    detectKey: 'Gemini',
    keyPage: 'https://aistudio.google.com/app/apikey',
    mark: '⭐',
    cardLabel: 'Google Gemini',
    guide: [
      'Google AI Studio(aistudio.google.com)를 방문합니다.',
      'Google 계정으로 로그인합니다.',
      '"Get API key"에서 새 API 키를 만듭니다.',
      '만들어진 키를 복사해 아래 입력란에 붙여넣습니다.',
    ],
  },
  {
    id: 'moonshot',
    name: 'Kimi',
    picture: '/moonshot.png',
    model: 'moonshot-v1-8k',
    label: 'Moonshot',
    detectKey: 'Kimi',
    keyPage: 'https://platform.moonshot.cn/console/api-keys',
    mark: '🌙',
    cardLabel: 'Moonshot Kimi',
    guide: [
      'Moonshot 플랫폼(platform.moonshot.cn)을 방문합니다.',
      'Moonshot 계정으로 로그인합니다.',
      'API 키 관리 메뉴에서 새 키를 만듭니다.',
      '만들어진 키를 복사합니다.',
      '복사한 키를 아래 입력란에 붙여넣습니다.',
    ],
  },
];

export function providerOf(type) {
  return PROVIDERS.find((p) => p.id === type) ?? null;
}

export function providerCard(type) {
  const provider = providerOf(type);
  return provider
    ? { mark: provider.mark, label: provider.cardLabel }
    : { mark: '🤖', label: 'Unknown' };
}

export const INITIAL_AGENT_FORM = Object.freeze({
  name: 'GPT-4',
  type: 'openai',
  apiKey: '',
  model: 'gpt-4',
  description: 'OpenAI GPT-4',
});

// The key goes to the local backend with each question and lives only in this window's memory.
export const API_KEY_NOTE =
  '🔒 API 키는 디스크에 저장되지 않고 이 창의 메모리에만 보관되며, 쿼리할 때 로컬 백엔드로 전송됩니다.';

export const OAUTH_SERVICES = ['github', 'slack', 'notion', 'airtable'];

export const IMAGE_MODELS = [
  ['dalle', '🎨 DALL-E 3'],
  ['stable-diffusion', '⚡ Stable Diffusion 3'],
  ['huggingface', '🤗 HuggingFace'],
];
export const IMAGE_QUALITIES = [
  ['standard', 'Standard'],
  ['hd', 'HD (고품질)'],
  ['ultra', 'Ultra (최고품질)'],
];
export const IMAGE_STYLES = ['vibrant', 'photorealistic', 'painting', 'anime', 'sketch'].map(
  (s) => [s, s[0].toUpperCase() + s.slice(1)],
);
export const AUDIENCES = [
  ['team', '팀'],
  ['client', '클라이언트'],
  ['executive', '경영진'],
  ['public', '대중'],
];
export const LANGUAGES = [
  ['python', 'Python'],
  ['javascript', 'JavaScript'],
  ['typescript', 'TypeScript'],
  ['java', 'Java'],
  ['cpp', 'C++'],
  ['rust', 'Rust'],
];
export const DOC_TYPES = [
  ['markdown', 'Markdown'],
  ['html', 'HTML'],
  ['pdf', 'PDF'],
];
export const DOC_LENGTHS = [
  ['short', '짧음 (1-2페이지)'],
  ['medium', '중간 (3-5페이지)'],
  ['long', '긴 (6-10페이지)'],
];
export const ANALYSIS_TYPES = [
  ['summary', '요약'],
  ['trend', '트렌드 분석'],
  ['sentiment', '감정 분석'],
  ['statistical', '통계 분석'],
];

export const PROJECT_DESCRIPTION = 'ULVO Vexil 자율 코딩 프로젝트';
export const FOLDER_PICKER_TITLE = '새 프로젝트 폴더 선택';
