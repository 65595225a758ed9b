// Speech output: an answer read aloud through the text-to-speech service. Never fails to its caller;
// every failure is logged and nothing is heard.
import { readSpeechSettings } from './speech_settings.js';
import { errorAnswerText, requestSpeech } from './tts_service.js';

// Plays through an element: the fallback when no audio context can be used, and the debug path.
export function playWithElement(bytes, logs = ELEMENT_LOGS) {
  const url = URL.createObjectURL(new Blob([bytes], { type: 'audio/mpeg' }));
  const audio = new Audio(url);
  audio.onended = () => {
    URL.revokeObjectURL(url);
    logs.ended?.();
  };
  audio.onerror = (event) => {
    URL.revokeObjectURL(url);
    logs.error?.(event);
  };
  return audio
    .play()
    .then(() => logs.started?.())
    .catch((err) => logs.failed?.(err));
}

const ELEMENT_LOGS = {
  error: (event) => console.error('[TTS] Blob URL playback error:', event),
  failed: (err) => console.error('[TTS] Audio play failed:', err),
};

// Decodes and plays at once through the default output; the context is closed when the sound ends.
export async function playAudioBytes(bytes) {
  const Context = globalThis.AudioContext ?? globalThis.webkitAudioContext;
  let context;
  let decoding;
  try {
    context = new Context();
    // decodeAudioData detaches its buffer: keep our copy for the fallback.
    decoding = context.decodeAudioData(bytes.slice(0));
  } catch (err) {
    console.warn('[TTS] 오디오 컨텍스트를 사용할 수 없어 오디오 요소로 재생합니다:', err);
    context?.close?.().catch(() => {});
    return playWithElement(bytes);
  }
  try {
    const buffer = await decoding;
    const source = context.createBufferSource();
    source.buffer = buffer;
    source.connect(context.destination);
    source.onended = () => context.close().catch(() => {});
    source.start(0);
  } catch (err) {
    console.error('[TTS] Audio play failed:', err);
    context.close().catch(() => {});
  }
  return undefined;
}

export async function speak(text) {
  const settings = await readSpeechSettings();
  if (!settings.key) {
    console.log('[TTS] 음성 출력 키가 설정되지 않아 읽어 주지 않습니다.');
    return;
  }
  try {
    const response = await requestSpeech(String(text ?? ''), settings);
    if (!response.ok) {
      const message = await errorAnswerText(response);
      console.error('[TTS] API Error:', message);
      return;
    }
    await playAudioBytes(await response.arrayBuffer());
  } catch (err) {
    console.error('[TTS] Conversion failed:', err);
  }
}
