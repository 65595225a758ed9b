// The page's debug global: checks of the text-to-speech service from the console.
// The service key is a user setting; it is never written to the log, only whether one is set.
const TTS_HOST = 'https://api.elevenlabs.io';
export const DEFAULT_VOICE_ID = '21m00Tcm4TlvDq8ikWAM';
const MODEL_ID = 'eleven_monolingual_v1';

// Where the voice part keeps the key and voice id; until it exists there is no key.
export function speechSettings() {
  return { key: '', voiceId: DEFAULT_VOICE_ID };
}

function playMpeg(bytes) {
  const url = URL.createObjectURL(new Blob([bytes], { type: 'audio/mpeg' }));
  const audio = new Audio(url);
  audio.onended = () => {
    URL.revokeObjectURL(url);
    console.log('✅ Audio playback completed');
  };
  audio.onerror = (e) => console.error('❌ Audio error event', e);
  return audio
    .play()
    .then(() => console.log('✅ Audio playback started'))
    .catch((err) => console.error('❌ Audio playback failed:', err));
}

export async function testElevenLabs(settings = speechSettings()) {
  console.log('🧪 Testing ElevenLabs API...');
  console.log('Voice ID:', settings.voiceId, '| API key set:', settings.key !== '');
  if (!settings.key) return;
  try {
    const response = await fetch(`${TTS_HOST}/v1/text-to-speech/${settings.voiceId}`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', 'xi-api-key': settings.key },
      body: JSON.stringify({
        text: '안녕하세요. 엘븐랩스 음성 출력 테스트입니다.',
        model_id: MODEL_ID,
        voice_settings: { stability: 0.5, similarity_boost: 0.75 },
      }),
    });
    console.log('Response Status:', response.status);
    if (!response.ok) {
      console.error('❌ ElevenLabs API Error:', await response.json().catch(() => null));
      return;
    }
    const bytes = await response.arrayBuffer();
    console.log('✅ Audio generated successfully! Size:', bytes.byteLength, 'bytes');
    await playMpeg(bytes);
  } catch (err) {
    console.error('❌ Test failed:', err);
  }
}

export async function listVoices(settings = speechSettings()) {
  if (!settings.key) {
    console.log('API key set:', false);
    return;
  }
  try {
    const response = await fetch(`${TTS_HOST}/v1/voices`, { headers: { 'xi-api-key': settings.key } });
    if (!response.ok) {
      console.error('❌ Failed to fetch voices');
      return;
    }
    const data = await response.json();
    console.log('📋 Available Voices:');
    for (const voice of data?.voices ?? []) {
      console.log(`- ${voice.name} (ID: ${voice.voice_id})`);
    }
  } catch (err) {
    console.error('❌ Failed to list voices:', err);
  }
}

let installed = false;

export function installDebugTools() {
  if (installed && window.__ULVO_DEBUG__) return;
  installed = true;
  window.__ULVO_DEBUG__ = { testElevenLabs: () => testElevenLabs(), listVoices: () => listVoices() };
  console.log('🔧 Debug tools available: window.__ULVO_DEBUG__');
  console.log('- testElevenLabs(): Test ElevenLabs API');
  console.log('- listVoices(): List available voices');
}
