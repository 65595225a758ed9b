// Hand-over point of speech recognition and speech output. The frame starts and stops recognition
// with the voice mode and asks for an answer to be spoken; the voice part fills these in.
// options: {onRecordingStart, onRecordingStop, onTranscription(text), onError(error)}
export function startVoiceInput(_options) {
  console.info('[VOICE] 음성 인식이 아직 연결되지 않았습니다.');
}

export function stopVoiceInput() {}

export async function speak(_text) {}
