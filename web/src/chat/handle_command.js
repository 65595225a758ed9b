// The send: a presentation request, the workspace hand-over, or a chat query with a web search and
// the chat protocol; then the save step that files the exchange in its conversation.
import { chatQuery, downloadPresentation, requestPresentationFromChat } from '../backend/client.js';
import { failureText } from '../common/failure_text.js';
import { invokeCommand } from '../shell/bridge.js';
import { command } from '../shell/commands.js';
import { runWorkspaceSend } from '../workspace/run_workspace_send.js';
import { engineIdOf } from './personas.js';
import { chatPrompt } from './prompt.js';
import { searchWeb } from './search.js';
import { shellWord } from './shell_word.js';

const PRESENTATION_WORDS = ['프레젠', '프리젠테이션', '발표', '슬라이드'];

export function isPresentationRequest(text) {
  return PRESENTATION_WORDS.some((word) => text.includes(word));
}

export const presentationTexts = {
  working: '⏳ 프레젠테이션 생성 중...\n\n이 과정은 약 30초 소요됩니다.',
  preparing: (count) => `📥 파일 준비 중...\n\n📊 ${count}개 슬라이드`,
  done: (count) =>
    `✅ 완료!\n\n📊 ${count}개 슬라이드\n📁 파일이 다운로드되었습니다\n\n회의/미팅에서 바로 사용할 수 있습니다!`,
  downloadFailed: (message) => `❌ 다운로드 실패: ${message}`,
  refused: '❌ 프레젠테이션 생성 실패',
  failed: (message) => `❌ 프레젠테이션 생성 실패: ${message}`,
};

const defaultDeps = {
  searchWeb,
  chatQuery,
  requestPresentation: requestPresentationFromChat,
  downloadPresentation,
  runWorkspaceSend,
  invoke: (name, args) => invokeCommand(name, args),
  wait: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
};

// The attached files' texts for the presentation: each read with `cat`, an unreadable one skipped.
export async function attachmentText(attachments, invoke = defaultDeps.invoke) {
  let text = '';
  for (const attachment of attachments) {
    try {
      const output = await invoke(command.execute_terminal_command, {
        command: `cat ${shellWord(attachment.path)}`,
      });
      text += `\n\n=== ${attachment.name} ===\n${output ?? ''}`;
    } catch (err) {
      console.warn('[PRESENTATION] 파일 읽기 실패: ', attachment.name, failureText(err));
    }
  }
  return text;
}

async function presentationPath(ctx, deps) {
  const say = (text) => ctx.dispatch({ type: 'response', runId: ctx.runId, text });
  const end = (text) => ctx.dispatch({ type: 'finish', runId: ctx.runId, status: 'IDLE', text });
  say(presentationTexts.working);
  const fileContent = await attachmentText(ctx.attachments, deps.invoke);
  let answer;
  try {
    answer = await deps.requestPresentation({ topic: ctx.text, fileContent });
  } catch (err) {
    end(presentationTexts.failed(failureText(err)));
    return;
  }
  const data = answer?.data;
  if (!answer?.ok || data?.success !== true || !data?.pptx_base64) {
    end(presentationTexts.refused);
    return;
  }
  say(presentationTexts.preparing(data.slides_count));
  await deps.wait(100);
  try {
    await deps.downloadPresentation(data);
  } catch (err) {
    console.error('[PRESENTATION] 다운로드 실패:', err);
    end(presentationTexts.downloadFailed(failureText(err)));
    return;
  }
  ctx.clearSent(ctx.text);
  end(presentationTexts.done(data.slides_count));
}

async function chatPath(ctx, deps) {
  const { searchText, sources } = await deps.searchWeb(ctx.text);
  const prompt = chatPrompt(ctx.text, searchText);
  try {
    return {
      answer: await deps.chatQuery(prompt, { userId: ctx.userId, model: engineIdOf(ctx.persona) }),
      sources,
    };
  } catch (err) {
    console.error('[CHAT] 실패:', err);
    return { answer: `❌ 오류: ${failureText(err)}`, sources };
  }
}

// The save step: the exchange filed in the send's conversation, which its working text follows.
function fileInConversation(ctx, answer) {
  const ref = ctx.fileExchange(ctx.conversationId, ctx.text, answer);
  if (ref) ctx.dispatch({ type: 'filed', runId: ctx.runId, conversationId: ref.conversationId });
  return ref;
}

// The save step and the end of a chat send.
function finishChat(ctx, answer, sources) {
  ctx.dispatch({ type: 'response', runId: ctx.runId, text: answer });
  const ref = fileInConversation(ctx, answer);
  if (ref) ctx.dispatch({ type: 'sources', conversationId: ref.conversationId, sources });
  ctx.clearSent(ctx.text);
  ctx.dispatch({ type: 'status', runId: ctx.runId, status: 'SUCCESS' });
  ctx.speakAnswer(answer);
}

// What the workspace path gets from the send. The workspace module drives its own timeline with it.
export function workspaceHandOver(ctx, deps) {
  let ref = null;
  return {
    runId: ctx.runId,
    text: ctx.text,
    language: ctx.language,
    userId: ctx.userId,
    model: engineIdOf(ctx.persona),
    searchWeb: deps.searchWeb,
    // Replaces the step list (a list or a function of the current one); ignored once stale.
    setSteps: (steps) => ctx.dispatch({ type: 'steps', runId: ctx.runId, steps }),
    setPoolState: (poolState) => ctx.dispatch({ type: 'poolState', runId: ctx.runId, poolState }),
    setResponseText: (text) => ctx.dispatch({ type: 'response', runId: ctx.runId, text }),
    // The save step with the answer known so far (the empty text at first); yields whether it was filed.
    fileExchange: (answer) => {
      ref = fileInConversation(ctx, answer);
      return ref !== null;
    },
    setSources: (sources) => {
      if (ref) ctx.dispatch({ type: 'sources', conversationId: ref.conversationId, sources });
    },
    // The final answer: into the message this send created, the working text, and speech.
    finish: (answer) => {
      ctx.dispatch({ type: 'response', runId: ctx.runId, text: answer });
      if (ref) ctx.updateAnswer(ref, answer);
      ctx.speakAnswer(answer);
    },
  };
}

// ctx: {runId, inputText, attachments, sendMode, persona, language, userId, conversationId,
//       dispatch, fileExchange(conversationId, text, answer) → ref | null, updateAnswer(ref, answer),
//       clearSent(text), speakAnswer(answer)}
export async function handleCommand(ctx, deps = defaultDeps) {
  const text = ctx.inputText.trim();
  if (text === '' && ctx.attachments.length === 0) return;
  const run = { ...ctx, text };
  ctx.dispatch({ type: 'start', runId: ctx.runId, place: ctx.conversationId ?? null });
  try {
    if (isPresentationRequest(text)) {
      await presentationPath(run, deps);
      return;
    }
    if (ctx.sendMode === 'workspace') {
      ctx.dispatch({ type: 'workspaceStart', runId: ctx.runId });
      const handOver = workspaceHandOver(run, deps);
      // The workspace path reaches "SUCCESS" at once while its steps keep running.
      ctx.clearSent(text);
      ctx.dispatch({ type: 'status', runId: ctx.runId, status: 'SUCCESS' });
      await deps.runWorkspaceSend(handOver);
      return;
    }
    const { answer, sources } = await chatPath(run, deps);
    finishChat(run, answer, sources);
  } catch (err) {
    console.error('[HANDLER] 예상치 못한 에러:', err);
    ctx.dispatch({
      type: 'finish',
      runId: ctx.runId,
      status: 'IDLE',
      text: `❌ 오류: ${failureText(err)}`,
    });
  }
}
