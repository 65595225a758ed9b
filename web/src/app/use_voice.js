// The frame's voice state: the mode cycle off → input → output → off, Escape, recognition running
// exactly while the mode is "input", and speaking an answer when the mode is "output" as it arrives.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { speak, startVoiceInput, stopVoiceInput } from '../voice/voice_input.js';
import { failureText } from '../common/failure_text.js';
import { useLatest } from '../common/use_latest.js';

export const VOICE_CYCLE = { off: 'input', input: 'output', output: 'off' };
export const SEND_AFTER_TRANSCRIPTION_MS = 500;
export const SPEAK_AFTER_ANSWER_MS = 500;

export function useVoiceMode() {
  const [mode, setModeState] = useState('off');
  const modeRef = useRef(mode);

  const setMode = useCallback((next) => {
    modeRef.current = next;
    setModeState(next);
  }, []);
  const cycle = useCallback(() => setMode(VOICE_CYCLE[modeRef.current]), [setMode]);
  const turnOff = useCallback(() => setMode('off'), [setMode]);

  useEffect(() => {
    const onKey = (event) => {
      if (event.key === 'Escape' && modeRef.current !== 'off') turnOff();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [turnOff]);

  // The mode is read when the answer arrives, not when its send started.
  const speakAnswer = useCallback((answer) => {
    if (modeRef.current !== 'output') return;
    setTimeout(() => {
      Promise.resolve(speak(answer)).catch((err) => console.error('[TTS] Conversion failed:', err));
    }, SPEAK_AFTER_ANSWER_MS);
  }, []);

  return useMemo(
    () => ({ mode, cycle, turnOff, speakAnswer }),
    [mode, cycle, turnOff, speakAnswer],
  );
}

// Recognition runs while the mode is "input": a transcription goes into the box and is sent 500 ms
// later; an error is shown as the working text of the chat view.
export function useVoiceRecognition(mode, { setInputText, sendText, showError }) {
  const actions = useLatest({ setInputText, sendText, showError });

  useEffect(() => {
    if (mode !== 'input') return undefined;
    startVoiceInput({
      onRecordingStart: () => console.log('[VOICE] Recording started'),
      onRecordingStop: () => console.log('[VOICE] Recording stopped'),
      onTranscription: (text) => {
        actions.current.setInputText(text);
        setTimeout(() => {
          try {
            actions.current.sendText(text);
          } catch (err) {
            console.error('[VOICE] Failed to send message:', err);
          }
        }, SEND_AFTER_TRANSCRIPTION_MS);
      },
      onError: (err) => {
        console.error('[VOICE] STT Error:', err);
        actions.current.showError(`음성 인식 오류: ${failureText(err)}`);
      },
    });
    return () => stopVoiceInput();
  }, [mode, actions]);
}
