// The frame's voice state: the mode cycle off → input → output → off, Escape, recognition running
// exactly while the mode is "input" and the chat view is shown, what became of that recognition,
// and speaking an answer when the mode is "output" as it arrives.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { speak, startVoiceInput, stopVoiceInput } from '../voice/voice_input.js';
import { failureText } from '../common/failure_text.js';
import { useLatest } from '../common/use_latest.js';

export const VOICE_CYCLE = { off: 'input', input: 'output', output: 'off' };
export const SEND_AFTER_TRANSCRIPTION_MS = 500;
export const SPEAK_AFTER_ANSWER_MS = 500;

// One recognition per entry into "input": listening until it ends, then stopped (with the error
// text when it failed) until the mode is entered again.
const LISTENING = { stopped: false, error: null };

// shown: whether the chat view, over which voice lives, is what the user sees. Leaving it ends
// voice mode, so nothing heard is sent from a view the user cannot see.
export function useVoiceMode({ shown }) {
  const [mode, setModeState] = useState('off');
  const [recognition, setRecognition] = useState(LISTENING);
  const modeRef = useRef(mode);

  const setMode = useCallback((next) => {
    modeRef.current = next;
    setModeState(next);
    setRecognition(LISTENING);
  }, []);
  const cycle = useCallback(() => setMode(VOICE_CYCLE[modeRef.current]), [setMode]);
  const turnOff = useCallback(() => setMode('off'), [setMode]);
  // The end that follows an error keeps the error.
  const recognitionEnded = useCallback(
    (error = null) => setRecognition((was) => ({ stopped: true, error: error ?? was.error })),
    [],
  );

  useEffect(() => {
    const onKey = (event) => {
      if (event.key === 'Escape' && modeRef.current !== 'off') turnOff();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [turnOff]);

  useEffect(() => {
    if (!shown && modeRef.current !== 'off') turnOff();
  }, [shown, turnOff]);

  // The mode is read when the answer arrives, not when its send started.
  const speakAnswer = useCallback((answer) => {
    if (modeRef.current !== 'output') return;
    setTimeout(() => {
      Promise.resolve(speak(answer)).catch((err) => console.error('[TTS] Conversion failed:', err));
    }, SPEAK_AFTER_ANSWER_MS);
  }, []);

  return useMemo(
    () => ({ mode, recognition, cycle, turnOff, recognitionEnded, speakAnswer }),
    [mode, recognition, cycle, turnOff, recognitionEnded, speakAnswer],
  );
}

// Recognition runs while the mode is "input": a transcription goes into the box and is sent 500 ms
// later, unless the chat view is gone by then; an error is shown on the voice layer and as the
// working text of the chat view. A recognizer stopped by leaving "input" may still report: what it
// reports then is dropped.
export function useVoiceRecognition(voice, { shown, setInputText, sendText, showError }) {
  const actions = useLatest({ shown, setInputText, sendText, showError, voice });
  const { mode } = voice;

  useEffect(() => {
    if (mode !== 'input') return undefined;
    let current = true;
    const started = startVoiceInput({
      onRecordingStart: () => console.log('[VOICE] Recording started'),
      onRecordingStop: () => {
        console.log('[VOICE] Recording stopped');
        if (current) actions.current.voice.recognitionEnded();
      },
      onTranscription: (text) => {
        if (!current) return;
        actions.current.setInputText(text);
        setTimeout(() => {
          if (!actions.current.shown) {
            console.warn('[VOICE] 채팅 화면이 닫혀 인식된 문장을 보내지 않습니다');
            return;
          }
          try {
            actions.current.sendText(text);
          } catch (err) {
            console.error('[VOICE] Failed to send message:', err);
          }
        }, SEND_AFTER_TRANSCRIPTION_MS);
      },
      onError: (err) => {
        console.error('[VOICE] STT Error:', err);
        if (!current) return;
        const text = `음성 인식 오류: ${failureText(err)}`;
        actions.current.voice.recognitionEnded(text);
        actions.current.showError(text);
      },
    });
    // Another recognition still winding down: this entry into "input" hears nothing.
    if (!started) actions.current.voice.recognitionEnded();
    return () => {
      current = false;
      stopVoiceInput();
    };
  }, [mode, actions]);
}
