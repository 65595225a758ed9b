// The state of the send as a reducer: status, working text, token counts, sources per conversation,
// and the workspace run's steps and pool state. Actions of a send carry its run id; a run that is
// no longer the latest can no longer move the status, the text, the steps or the pool state.
// The working text carries its place: the id of the conversation it belongs to, or null for the
// new-conversation view, so that it is shown only there.

export const initialSendState = {
  runId: 0, // the latest send
  workspaceRunId: 0, // the latest workspace run: the only one whose steps and pool state count
  status: 'IDLE',
  responseText: '',
  responsePlace: null,
  // Where the latest send files its exchange: the conversation it started in (null: a new one,
  // until the save step has made it).
  runPlace: null,
  tokens: { input: 0, output: 0, total: 0 },
  // Sources belong to the conversation whose answer they back: conversation id → results.
  sourcesByConversation: {},
  steps: [],
  poolState: null,
};

const ZERO_TOKENS = { input: 0, output: 0, total: 0 };

// A checkpoint of one step, changed in a copy of the steps; an unknown step or id changes nothing.
export function resolveCheckpoint(steps, stepNumber, checkpointId, changes) {
  let found = false;
  const next = steps.map((step) => {
    if (step.step !== stepNumber || !Array.isArray(step.checkpoints)) return step;
    const checkpoints = step.checkpoints.map((checkpoint) => {
      if (checkpoint.id !== checkpointId) return checkpoint;
      found = true;
      return { ...checkpoint, ...changes };
    });
    return { ...step, checkpoints };
  });
  return found ? next : steps;
}

export function sendReducer(state, action) {
  const latest = action.runId === state.runId;
  switch (action.type) {
    case 'start':
      return {
        ...state,
        runId: action.runId,
        runPlace: action.place ?? null,
        status: 'ANALYZING',
        responseText: '',
        responsePlace: action.place ?? null,
        tokens: ZERO_TOKENS,
      };
    case 'response':
      return latest
        ? { ...state, responseText: action.text, responsePlace: state.runPlace }
        : state;
    case 'status':
      return latest ? { ...state, status: action.status } : state;
    case 'finish':
      return latest
        ? {
            ...state,
            status: action.status,
            responseText: action.text ?? state.responseText,
            responsePlace: state.runPlace,
          }
        : state;
    case 'filed':
      // The save step made the send's conversation: its working text moves there with it.
      if (!latest) return state;
      return {
        ...state,
        runPlace: action.conversationId,
        responsePlace:
          state.responsePlace === state.runPlace ? action.conversationId : state.responsePlace,
      };
    case 'sources':
      // Filed with the exchange they back, whichever run is the latest.
      return {
        ...state,
        sourcesByConversation: {
          ...state.sourcesByConversation,
          [action.conversationId]: action.sources,
        },
      };
    case 'workspaceStart':
      return { ...state, workspaceRunId: action.runId, steps: action.steps ?? [], poolState: null };
    case 'steps':
      if (action.runId !== state.workspaceRunId) return state;
      return {
        ...state,
        steps: typeof action.steps === 'function' ? action.steps(state.steps) : action.steps,
      };
    case 'poolState':
      return action.runId === state.workspaceRunId
        ? { ...state, poolState: action.poolState }
        : state;
    case 'checkpoint':
      return {
        ...state,
        steps: resolveCheckpoint(
          state.steps,
          action.stepNumber,
          action.checkpointId,
          action.changes,
        ),
      };
    // Window events of the engine run: they belong to no send.
    case 'tokens':
      return { ...state, tokens: action.tokens };
    case 'append':
      return { ...state, responseText: state.responseText + action.text };
    // The frame's own moves: a new conversation, a selected one, a voice error.
    case 'reset':
      return { ...state, status: 'IDLE', responseText: '', responsePlace: null };
    case 'setResponse':
      return { ...state, responseText: action.text, responsePlace: action.place ?? null };
    default:
      return state;
  }
}
