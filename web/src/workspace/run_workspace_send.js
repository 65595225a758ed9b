// Hand-over point of the workspace path of the send (send mode "workspace"). The workspace part
// replaces this with its four-step timeline; until then the send is filed at once with the empty
// answer and the answer of one vexil query follows.
//
// handOver (built by the chat flow's send, see workspaceHandOver in chat/handle_command.js):
//   runId, text, language, userId, model         what the send is about
//   searchWeb(text) → {searchText, sources}      the web search with the relevance rule
//   setSteps(steps | (steps) => steps)           the step list (ignored once a newer run started)
//   setPoolState(poolState)                      the agent pool state (same)
//   setResponseText(text)                        the working text of the send
//   fileExchange(answer) → filed?                the save step, by the conversation of the send
//   setSources(sources)                          the sources of this send's conversation
//   finish(answer)                               the final answer into the message this send made
import { workspaceQuery } from '../backend/client.js';

export async function runWorkspaceSend(handOver) {
  handOver.setResponseText('');
  handOver.fileExchange('');
  const { sources } = await handOver.searchWeb(handOver.text);
  handOver.setSources(sources);
  const answer = await workspaceQuery(handOver.text, { userId: handOver.userId, model: handOver.model });
  handOver.finish(answer);
}
