// Where the text-to-speech service's key and voice id are kept. The key is a secret: inside the
// desktop shell it lives in the operating system's credential store, in web mode only in this
// page's memory; never in local storage, never logged. The voice id sits beside it in the same
// store, so the two never disagree about where they live. The settings window edits both through
// these two functions.
import { bridgeAvailable } from '../shell/bridge.js';

export const DEFAULT_VOICE_ID = '21m00Tcm4TlvDq8ikWAM';
export const KEY_ACCOUNT = 'tts_api_key';
export const VOICE_ACCOUNT = 'tts_voice_id';

let memory = { key: '', voiceId: DEFAULT_VOICE_ID };

function cleanVoiceId(value) {
  return typeof value === 'string' && value.trim() !== '' ? value.trim() : DEFAULT_VOICE_ID;
}

async function credentials() {
  return import('../shell/credential.js');
}

// Yields {key, voiceId}; key is '' when none is set. A store that cannot be read falls back to
// what this page last saved.
export async function readSpeechSettings() {
  if (!bridgeAvailable) return { ...memory };
  try {
    const store = await credentials();
    const [key, voiceId] = await Promise.all([
      store.getSecret(KEY_ACCOUNT),
      store.getSecret(VOICE_ACCOUNT),
    ]);
    return { key: typeof key === 'string' ? key : '', voiceId: cleanVoiceId(voiceId) };
  } catch (err) {
    console.warn('[TTS] 자격 증명 저장소를 읽지 못했습니다:', String(err));
    return { ...memory };
  }
}

// settings: {key, voiceId}; an empty key removes the stored one, an empty voice id means the
// default voice. Rejects with the store's error text when the shell cannot keep them.
export async function saveSpeechSettings(settings) {
  const next = {
    key: typeof settings?.key === 'string' ? settings.key.trim() : '',
    voiceId: cleanVoiceId(settings?.voiceId),
  };
  memory = next;
  if (!bridgeAvailable) return;
  const store = await credentials();
  if (next.key === '') await store.deleteSecret(KEY_ACCOUNT);
  else await store.setSecret(KEY_ACCOUNT, next.key);
  if (next.voiceId === DEFAULT_VOICE_ID) await store.deleteSecret(VOICE_ACCOUNT);
  else await store.setSecret(VOICE_ACCOUNT, next.voiceId);
}
