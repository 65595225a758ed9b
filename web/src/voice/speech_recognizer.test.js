import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  LISTENING_LIMIT_MS,
  NO_RECOGNIZER_TEXT,
  SpeechRecognizer,
  UNSUPPORTED_TEXT,
  recognitionErrorText,
  startVoiceInput,
  stopVoiceInput,
} from './speech_recognizer.js';
import {
  FakeRecognition,
  installFakeRecognition,
  removeFakeRecognition,
} from '../test/fake_recognition.js';

function results(...items) {
  const list = items.map(([transcript, isFinal]) => Object.assign([{ transcript }], { isFinal }));
  return list;
}

function callbacks() {
  return {
    onRecordingStart: vi.fn(),
    onRecordingStop: vi.fn(),
    onTranscription: vi.fn(),
    onError: vi.fn(),
  };
}

beforeEach(() => {
  vi.spyOn(console, 'log').mockImplementation(() => {});
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
  installFakeRecognition();
});

afterEach(() => {
  stopVoiceInput();
  removeFakeRecognition();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('SpeechRecognizer', () => {
  it('sets up one Korean utterance with interim results', () => {
    const recognizer = new SpeechRecognizer(callbacks());
    const r = FakeRecognition.instances[0];
    expect(recognizer.supported).toBe(true);
    expect([r.continuous, r.interimResults, r.lang, r.maxAlternatives]).toEqual([
      false,
      true,
      'ko-KR',
      1,
    ]);
  });

  it('prefers the standard recognition class over the prefixed one', () => {
    class Standard extends FakeRecognition {}
    globalThis.SpeechRecognition = Standard;
    new SpeechRecognizer(callbacks());
    expect(FakeRecognition.instances[0]).toBeInstanceOf(Standard);
  });

  it('reports only the final transcript, trimmed, once per result event', () => {
    const cb = callbacks();
    const recognizer = new SpeechRecognizer(cb);
    recognizer.recognition.onresult({
      resultIndex: 0,
      results: results(['안녕', false], [' 오늘 날씨 ', true]),
    });
    expect(cb.onTranscription).toHaveBeenCalledTimes(1);
    expect(cb.onTranscription).toHaveBeenCalledWith('오늘 날씨');
  });

  it('walks results from the event index and joins finals with a blank', () => {
    const cb = callbacks();
    const recognizer = new SpeechRecognizer(cb);
    recognizer.recognition.onresult({
      resultIndex: 1,
      results: results(['old', true], ['a', true], ['b', true]),
    });
    expect(cb.onTranscription).toHaveBeenCalledWith('a b');
  });

  it('reports nothing when only interim results arrive', () => {
    const cb = callbacks();
    const recognizer = new SpeechRecognizer(cb);
    recognizer.recognition.onresult({ resultIndex: 0, results: results(['음', false]) });
    expect(cb.onTranscription).not.toHaveBeenCalled();
  });

  it('stops listening ten seconds after the start and reports no text', () => {
    vi.useFakeTimers();
    const cb = callbacks();
    const recognizer = new SpeechRecognizer(cb);
    recognizer.startRecording();
    const r = FakeRecognition.instances[0];
    r.onstart();
    expect(cb.onRecordingStart).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(LISTENING_LIMIT_MS - 1);
    expect(r.stops).toBe(0);
    vi.advanceTimersByTime(1);
    expect(r.stops).toBe(1);
    expect(recognizer.isRecording()).toBe(false);
    expect(cb.onRecordingStop).toHaveBeenCalledTimes(1);
    expect(cb.onTranscription).not.toHaveBeenCalled();
  });

  it('an end before the limit cancels the timer', () => {
    vi.useFakeTimers();
    const recognizer = new SpeechRecognizer(callbacks());
    recognizer.startRecording();
    const r = FakeRecognition.instances[0];
    r.onstart();
    r.onend();
    vi.advanceTimersByTime(LISTENING_LIMIT_MS * 2);
    expect(r.stops).toBe(0);
  });

  it('a second start while recording does not start the recognition again', () => {
    const recognizer = new SpeechRecognizer(callbacks());
    recognizer.startRecording();
    recognizer.startRecording();
    expect(FakeRecognition.instances[0].starts).toBe(1);
  });

  it('a start that throws clears the flag and reports the error', () => {
    const cb = callbacks();
    FakeRecognition.failStart = new Error('InvalidStateError');
    const recognizer = new SpeechRecognizer(cb);
    recognizer.startRecording();
    expect(recognizer.isRecording()).toBe(false);
    expect(cb.onError.mock.calls[0][0].message).toBe('InvalidStateError');
  });

  it.each([
    ['no-speech', '음성이 감지되지 않았습니다. 다시 시도해주세요.'],
    ['audio-capture', '마이크를 사용할 수 없습니다. 마이크 권한과 연결을 확인하세요.'],
    ['network', '네트워크 오류가 발생했습니다.'],
    ['not-allowed', '마이크 권한이 거부되었습니다. 브라우저 설정에서 마이크 권한을 허용해주세요.'],
    ['bad-grammar', '음성 인식 문법 오류'],
    ['service-not-allowed', '음성 인식 서비스가 허용되지 않습니다.'],
    ['aborted', '음성 인식 오류: aborted'],
    ['toString', '음성 인식 오류: toString'],
  ])('error code %s gives its text', (code, text) => {
    const cb = callbacks();
    const recognizer = new SpeechRecognizer(cb);
    recognizer.recognition.onerror({ error: code });
    expect(recognitionErrorText(code)).toBe(text);
    expect(cb.onError.mock.calls[0][0].message).toBe(text);
  });
});

describe('without speech recognition in the web view', () => {
  it('every start reports the unsupported text through onError', () => {
    delete globalThis.webkitSpeechRecognition;
    const cb = callbacks();
    const recognizer = new SpeechRecognizer(cb);
    expect(recognizer.supported).toBe(false);
    recognizer.startRecording();
    expect(cb.onError.mock.calls[0][0].message).toBe(UNSUPPORTED_TEXT);
  });

  it('a supported recognizer without its object reports the initialisation failure', () => {
    const cb = callbacks();
    const recognizer = new SpeechRecognizer(cb);
    recognizer.recognition = null;
    recognizer.startRecording();
    expect(cb.onError.mock.calls[0][0].message).toBe(NO_RECOGNIZER_TEXT);
  });
});

describe('voice input of the page', () => {
  it('starts one recognizer and ignores a start while it records, saying so', () => {
    expect(startVoiceInput(callbacks())).toBe(true);
    FakeRecognition.instances[0].onstart();
    expect(startVoiceInput(callbacks())).toBe(false);
    expect(FakeRecognition.instances).toHaveLength(1);
  });

  it('makes a new recognizer for each start after the previous one ended', () => {
    startVoiceInput(callbacks());
    const first = FakeRecognition.instances[0];
    first.onstart();
    first.onend();
    expect(startVoiceInput(callbacks())).toBe(true);
    expect(FakeRecognition.instances).toHaveLength(2);
    stopVoiceInput();
    expect(FakeRecognition.instances[1].stops).toBe(1);
  });
});
