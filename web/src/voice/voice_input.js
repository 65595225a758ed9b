// The voice part as the frame sees it: recognition started and stopped with the voice mode, and
// answers spoken aloud.
export { startVoiceInput, stopVoiceInput } from './speech_recognizer.js';
export { speak } from './speech_output.js';
