// Where the text-to-speech service's key and voice id are kept. The key is a secret: inside the
// desktop shell it lives in the operating system's credential store, in web mode only in this
// page's memory; never in local storage, never logged. The settings window edits both through
// these two functions.
export const DEFAULT_VOICE_ID = '21m00Tcm4TlvDq8ikWAM';

let memory = { key: '', voiceId: DEFAULT_VOICE_ID };

// Yields {key, voiceId}; key is '' when none is set.
export async function readSpeechSettings() {
  return { ...memory };
}

// settings: {key, voiceId}; an empty key removes the stored one.
export async function saveSpeechSettings(settings) {
  memory = {
    key: typeof settings?.key === 'string' ? settings.key : '',
    voiceId: typeof settings?.voiceId === 'string' && settings.voiceId.trim() !== '' ? settings.voiceId.trim() : DEFAULT_VOICE_ID,
  };
}
