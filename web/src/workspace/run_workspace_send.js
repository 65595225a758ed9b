// The workspace path of the send (send mode "workspace"): the send is filed at once with the empty
// answer, then the four-step timeline runs around one real query and its answer ends the run.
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
import { startWorkspaceRun } from './workspace_run.js';

export function runWorkspaceSend(handOver, clock) {
  handOver.setResponseText('');
  startWorkspaceRun(
    { runId: handOver.runId, text: handOver.text, language: handOver.language },
    {
      search: handOver.searchWeb,
      query: (prompt) => workspaceQuery(prompt, { userId: handOver.userId, model: handOver.model }),
      // The hand-over's setters are bound to this run already.
      setSteps: (_runId, update) => handOver.setSteps(update),
      setPoolState: (_runId, state) => handOver.setPoolState(state),
      setSources: (_runId, sources) => handOver.setSources(sources),
      finish: (_runId, answer) => handOver.finish(answer),
    },
    clock,
  );
  handOver.fileExchange('');
}
