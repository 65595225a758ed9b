// A stand-in for the web view's speech recognition: it records what the page asks of it, and the
// tests fire what a real recognizer fires (a start, a heard sentence, an error, an end).
export class FakeRecognition {
  static instances = [];
  static failStart = null;

  constructor() {
    this.starts = 0;
    this.stops = 0;
    FakeRecognition.instances.push(this);
  }

  start() {
    if (FakeRecognition.failStart) throw FakeRecognition.failStart;
    this.starts += 1;
  }

  // Like a real recognizer, a stop ends the recognition.
  stop() {
    this.stops += 1;
    this.onend?.();
  }

  // A final result, as a real recognizer may still deliver it after it was asked to stop.
  hear(transcript) {
    this.onresult?.({
      resultIndex: 0,
      results: [Object.assign([{ transcript }], { isFinal: true })],
    });
  }

  // An error ends the recognition, as with a real one.
  fail(code) {
    this.onerror?.({ error: code });
    this.onend?.();
  }

  static latest() {
    return FakeRecognition.instances.at(-1);
  }
}

export function installFakeRecognition() {
  FakeRecognition.instances = [];
  FakeRecognition.failStart = null;
  globalThis.webkitSpeechRecognition = FakeRecognition;
}

export function removeFakeRecognition() {
  delete globalThis.webkitSpeechRecognition;
  delete globalThis.SpeechRecognition;
}
