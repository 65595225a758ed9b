// Speech recognition through the web view's own recognizer: one Korean utterance per start, stopped
// after ten seconds of listening. Where the web view has none, every start reports that it is
// unsupported through the same error path as a failed recognition.
export const LISTENING_LIMIT_MS = 10_000;

export const UNSUPPORTED_TEXT =
  '❌ Web Speech API가 이 브라우저에서 지원되지 않습니다. Chrome, Edge, Safari를 사용하세요.';
export const NO_RECOGNIZER_TEXT = 'Web Speech API 초기화 실패';

const ERROR_TEXTS = {
  'no-speech': '음성이 감지되지 않았습니다. 다시 시도해주세요.',
  'audio-capture': '마이크를 사용할 수 없습니다. 마이크 권한과 연결을 확인하세요.',
  network: '네트워크 오류가 발생했습니다.',
  'not-allowed': '마이크 권한이 거부되었습니다. 브라우저 설정에서 마이크 권한을 허용해주세요.',
  'bad-grammar': '음성 인식 문법 오류',
  'service-not-allowed': '음성 인식 서비스가 허용되지 않습니다.',
};

export function recognitionErrorText(code) {
  return Object.hasOwn(ERROR_TEXTS, code) ? ERROR_TEXTS[code] : `음성 인식 오류: ${code}`;
}

function recognitionClass() {
  return globalThis.SpeechRecognition ?? globalThis.webkitSpeechRecognition ?? null;
}

export class SpeechRecognizer {
  constructor(options = {}) {
    this.options = options;
    this.recording = false;
    this.timer = null;
    this.recognition = null;
    const Recognition = recognitionClass();
    this.supported = Boolean(Recognition);
    if (!Recognition) {
      console.error('[STT] ❌ Web Speech API가 지원되지 않습니다');
      console.error('[STT] Chrome, Edge, Safari 브라우저를 사용하세요');
      return;
    }
    const recognition = new Recognition();
    recognition.continuous = false;
    recognition.interimResults = true;
    recognition.lang = 'ko-KR';
    recognition.maxAlternatives = 1;
    recognition.onstart = () => this.handleStart();
    recognition.onend = () => this.handleEnd();
    recognition.onresult = (event) => this.handleResult(event);
    recognition.onerror = (event) => this.handleError(event);
    this.recognition = recognition;
    console.log('[STT] ✅ Web Speech API 초기화 완료');
  }

  isRecording() {
    return this.recording;
  }

  fail(error, tag) {
    console.error(tag, error);
    this.options.onError?.(error);
  }

  startRecording() {
    if (!this.supported) {
      this.fail(new Error(UNSUPPORTED_TEXT), '[STT]');
      return;
    }
    if (!this.recognition) {
      this.fail(new Error(NO_RECOGNIZER_TEXT), '[STT]');
      return;
    }
    if (this.recording) {
      console.warn('[STT] ⚠️ 음성 인식이 이미 진행 중입니다');
      return;
    }
    this.recording = true;
    try {
      this.recognition.start();
    } catch (err) {
      this.recording = false;
      this.fail(err, '[STT] ❌ 음성 인식 시작 실패:');
    }
  }

  stopRecording() {
    try {
      this.recognition?.stop();
    } catch (err) {
      console.error('[STT] 음성 인식 중지 오류:', err);
    }
  }

  clearTimer() {
    if (this.timer !== null) {
      clearTimeout(this.timer);
      this.timer = null;
    }
  }

  handleStart() {
    this.recording = true;
    this.options.onRecordingStart?.();
    this.clearTimer();
    this.timer = setTimeout(() => {
      this.timer = null;
      console.log('[STT] ⏱️ 타임아웃 - 음성 인식 중지');
      this.stopRecording();
    }, LISTENING_LIMIT_MS);
  }

  handleEnd() {
    this.recording = false;
    this.clearTimer();
    this.options.onRecordingStop?.();
  }

  handleResult(event) {
    let finalText = '';
    let interimText = '';
    const results = event.results;
    for (let i = event.resultIndex ?? 0; i < results.length; i += 1) {
      const result = results[i];
      const transcript = result[0]?.transcript ?? '';
      if (result.isFinal) finalText += `${transcript} `;
      else interimText += transcript;
    }
    if (interimText !== '') console.log('[STT] 중간 결과:', interimText);
    if (finalText !== '') this.options.onTranscription?.(finalText.trim());
  }

  handleError(event) {
    const text = recognitionErrorText(event?.error);
    console.error('[STT] 음성 인식 오류:', text);
    this.options.onError?.(new Error(text));
  }
}

// At most one recognizer is current in the page.
let current = null;

// Yields whether a recognizer was started (false while the current one still records).
export function startVoiceInput(options) {
  if (current?.isRecording()) {
    console.log('[STT] 음성 인식이 이미 진행 중입니다');
    return false;
  }
  current = new SpeechRecognizer(options);
  current.startRecording();
  return true;
}

export function stopVoiceInput() {
  current?.stopRecording();
}
