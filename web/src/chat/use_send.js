// The send of the chat view as a hook: its reducer, the send mode, starting a send with what is
// typed and selected at that moment, sendText for voice, and the workspace checkpoint callbacks.
import { useCallback, useMemo, useReducer, useRef, useState } from 'react';
import { handleCommand } from './handle_command.js';
import { initialSendState, sendReducer } from './send_state.js';
import { useLatest } from '../common/use_latest.js';

const NO_SOURCES = [];

// frame: {composer, conversations, readPersona, language, userId, speakAnswer}
export function useSend({ composer, conversations, readPersona, language, userId, speakAnswer }) {
  const [state, dispatch] = useReducer(sendReducer, initialSendState);
  const [sendMode, setSendMode] = useState('chat');
  const sendModeRef = useRef(sendMode);
  const lastRunId = useRef(0);
  // The frame's parts change identity as they render; the send reads the current ones when it runs.
  const frame = useLatest({ composer, conversations, readPersona, language, userId, speakAnswer });

  const toggleSendMode = useCallback(() => {
    sendModeRef.current = sendModeRef.current === 'chat' ? 'workspace' : 'chat';
    setSendMode(sendModeRef.current);
  }, []);

  const send = useCallback(() => {
    const f = frame.current;
    const { inputText, attachments } = f.composer.read();
    lastRunId.current += 1;
    return handleCommand({
      runId: lastRunId.current,
      inputText,
      attachments,
      sendMode: sendModeRef.current,
      persona: f.readPersona(),
      language: f.language,
      userId: f.userId,
      conversationId: f.conversations.selectedId(),
      dispatch,
      fileExchange: (...args) => frame.current.conversations.fileExchange(...args),
      updateAnswer: (...args) => frame.current.conversations.updateAnswer(...args),
      clearSent: (text) => frame.current.composer.clearSent(text),
      speakAnswer: (answer) => frame.current.speakAnswer(answer),
    });
  }, [frame]);

  // Voice input's way in: the text goes into the box and is sent 100 ms later.
  const sendText = useCallback(
    (text) => {
      if (String(text).trim() === '') return;
      frame.current.composer.setInputText(text);
      setTimeout(send, 100);
    },
    [send, frame],
  );

  // place: the conversation id the text belongs to (null: the new-conversation view).
  const setResponseText = useCallback(
    (text, place) => dispatch({ type: 'setResponse', text, place }),
    [],
  );
  const reset = useCallback(() => dispatch({ type: 'reset' }), []);
  const setTokens = useCallback((tokens) => dispatch({ type: 'tokens', tokens }), []);
  const appendResponse = useCallback((text) => dispatch({ type: 'append', text }), []);

  const checkpoint = useCallback((stepNumber, checkpointId, changes, line) => {
    console.log(line, stepNumber, checkpointId);
    dispatch({
      type: 'checkpoint',
      stepNumber,
      checkpointId,
      changes: { ...changes, resolvedAt: Date.now() },
    });
  }, []);
  const checkpointCallbacks = useMemo(
    () => ({
      onApprove: (step, id) =>
        checkpoint(step, id, { status: 'approved' }, '[WORKSPACE] 체크포인트 승인:'),
      onReject: (step, id, feedback) =>
        checkpoint(step, id, { status: 'rejected', feedback }, '[WORKSPACE] 체크포인트 거부:'),
      onSelectPath: (step, id, optionId) =>
        checkpoint(
          step,
          id,
          { selectedOptionId: optionId, status: 'approved' },
          '[WORKSPACE] 실행 경로 선택:',
        ),
    }),
    [checkpoint],
  );

  const sourcesOf = useCallback(
    (conversationId) => state.sourcesByConversation[conversationId] ?? NO_SOURCES,
    [state.sourcesByConversation],
  );

  return useMemo(
    () => ({
      status: state.status,
      responseText: state.responseText,
      responsePlace: state.responsePlace,
      tokens: state.tokens,
      steps: state.steps,
      poolState: state.poolState,
      sourcesOf,
      sendMode,
      toggleSendMode,
      send,
      sendText,
      setResponseText,
      reset,
      setTokens,
      appendResponse,
      checkpointCallbacks,
    }),
    [
      state,
      sourcesOf,
      sendMode,
      toggleSendMode,
      send,
      sendText,
      setResponseText,
      reset,
      setTokens,
      appendResponse,
      checkpointCallbacks,
    ],
  );
}
