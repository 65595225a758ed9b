// The page's debug global: checks of the text-to-speech service from the console. The service key
// is never written to the log, only whether one is set.
import { readSpeechSettings } from './speech_settings.js';
import { playWithElement } from './speech_output.js';
import { requestSpeech, requestVoices } from './tts_service.js';

const TEST_TEXT = '안녕하세요. 엘븐랩스 음성 출력 테스트입니다.';

const DEBUG_PLAYBACK_LOGS = {
  started: () => console.log('✅ Audio playback started'),
  ended: () => console.log('✅ Audio playback completed'),
  error: (event) => {
    console.error('❌ Audio playback error:', event?.message ?? event);
    console.error('❌ Audio error event', event);
  },
  failed: (err) => console.error('❌ Audio playback failed:', err),
};

export async function testElevenLabs() {
  try {
    const settings = await readSpeechSettings();
    console.log('🧪 Testing ElevenLabs API...');
    console.log('Voice ID:', settings.voiceId, '| API key set:', settings.key !== '');
    if (!settings.key) return;
    const response = await requestSpeech(TEST_TEXT, settings);
    console.log('Response Status:', response.status);
    if (!response.ok) {
      console.error('❌ ElevenLabs API Error:', await response.json().catch(() => null));
      return;
    }
    const bytes = await response.arrayBuffer();
    console.log('✅ Audio generated successfully! Size:', bytes.byteLength, 'bytes');
    await playWithElement(bytes, DEBUG_PLAYBACK_LOGS);
  } catch (err) {
    console.error('❌ Test failed:', err);
  }
}

export async function listVoices() {
  try {
    const settings = await readSpeechSettings();
    if (!settings.key) {
      console.log('API key set:', false);
      return;
    }
    const response = await requestVoices(settings);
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
  window.__ULVO_DEBUG__ = { testElevenLabs, listVoices };
  console.log('🔧 Debug tools available: window.__ULVO_DEBUG__');
  console.log('- testElevenLabs(): Test ElevenLabs API');
  console.log('- listVoices(): List available voices');
}
