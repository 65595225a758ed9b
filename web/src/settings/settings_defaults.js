// The settings object the window starts from: the settings record's built-in values, in its key
// order, except the e-mail, which starts empty.
export const INTERFACE_DEFAULTS = Object.freeze({
  apiKey: '',
  openaiKey: '',
  anthropicKey: '',
  moonshotKey: '',
  modelType: 'ULVO-Brenvik',
  useLocalModel: false,
  ollamaEndpoint: 'http://localhost:11434',
  securityLevel: 'Standard',
  userName: 'Minji',
  userEmail: '',
  phoneNumber: '+82 10-1234-5678',
  avatarUrl: '',
  enableTokenOptimization: true,
  enableMemory: true,
  enableNotifications: true,
  theme: 'dark',
  language: 'ko',
  encryptionEnabled: false,
  enableOmniControl: true,
  temperature: 0.7,
  autoApplyPatches: false,
  piiScrubbingLevel: 'Standard',
  terminalShell: 'zsh',
});

export const MODEL_TYPE_KEY = 'modelType';

// Step 1 of opening: the defaults, with the persona last saved in local storage.
export function initialSettings() {
  const settings = { ...INTERFACE_DEFAULTS };
  const stored = localStorage.getItem(MODEL_TYPE_KEY);
  if (stored) settings.modelType = stored;
  return settings;
}

// Every key of a load_config answer is laid over the object; anything but an object changes nothing.
export function overlay(settings, answer) {
  if (answer === null || typeof answer !== 'object' || Array.isArray(answer)) return settings;
  return { ...settings, ...answer };
}
