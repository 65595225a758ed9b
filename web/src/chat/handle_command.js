// Hand-over point of the send: the chat flow (presentation, workspace and chat paths, web search,
// prompt templates) plugs in here. The frame calls it with a snapshot of its state and its setters.
//
// ctx.state:  {inputText, attachments, sendMode, persona, language, userId, selected, voiceMode}
// ctx.set:    {status, responseText, tokens, sources, steps, poolState, inputText}
// ctx.commitExchange(text, answer) → the stored conversation (the save step: new entry first, or the
//             selected one extended), and ctx.updateAnswer(id, answer) for answers that arrive later.
export async function handleCommand(ctx) {
  const { inputText, attachments } = ctx.state;
  if (inputText.trim() === '' && attachments.length === 0) {
    return;
  }
  console.info('[CHAT] 채팅 흐름이 아직 연결되지 않았습니다; 전송을 건너뜁니다.');
}
