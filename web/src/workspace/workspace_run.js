// One workspace run: the four-step timeline around one real query. Every write names the run it
// belongs to, so the frame can ignore the writes of a run that a newer send has replaced.
import { AgentPoolManager } from './agent_pool_manager.js';
import { workspacePrompt } from './workspace_prompt.js';
import {
  analysisDone,
  executionDone,
  initialSteps,
  integrationDone,
  pathCheckpointAdded,
  planDone,
  poolTasks,
} from './workflow_script.js';

export const TIMELINE = Object.freeze({
  analysis: 500,
  plan: 1500,
  pool: 1800,
  pathCheckpoint: 1950,
  query: 2500,
  integrationAfterQuery: 1000,
  answerAfterIntegration: 500,
});

export const POOL_CONFIG = Object.freeze({
  maxAgents: 4,
  autoScale: false,
  specializations: ['데이터분석', '추론', '검증', '포맷팅'],
  taskTimeout: 10_000,
  retryPolicy: { maxRetries: 2, delayMs: 500 },
  loadBalancing: 'round-robin',
});

const POOL_AGENTS = [
  ['Data Analyzer', '데이터분석', ['analyze_data', 'read_file']],
  ['AI Inference', '추론', ['generate_report', 'execute_analysis']],
  ['Validator', '검증', ['validate_output']],
  ['Formatter', '포맷팅', ['format_document']],
];

async function runPool({ runId, text, setPoolState, now, random }) {
  try {
    const manager = new AgentPoolManager(POOL_CONFIG, { now, random });
    manager.setStateChangeCallback((state) => setPoolState(runId, state));
    for (const [name, specialty, capabilities] of POOL_AGENTS) {
      manager.createSpecializedAgent(name, specialty, capabilities);
    }
    setPoolState(runId, manager.getPoolState());
    const batch = manager.createParallelBatch(poolTasks(text, now()), null);
    await manager.executeBatch(batch, (event) => console.log('[WORKSPACE] 작업 이벤트:', event));
    setPoolState(runId, manager.getPoolState());
  } catch (err) {
    console.error('[WORKSPACE] 에이전트 풀 오류:', err);
  }
}

// run: {runId, text, language}
// io:  {search(text) → {searchText, sources}, query(prompt) → answer text,
//       setSteps(runId, update), setPoolState(runId, state), setSources(runId, sources),
//       finish(runId, answer)}; update is a function from the steps to new steps.
// clock: {schedule(fn, ms), now(), random()} (timers and random source, replaceable in tests).
export function startWorkspaceRun(run, io, clock = {}) {
  const schedule = clock.schedule ?? ((fn, ms) => setTimeout(fn, ms));
  const now = clock.now ?? Date.now;
  const random = clock.random ?? Math.random;
  const { runId, text, language } = run;
  const steps = (update) => io.setSteps(runId, update);

  steps(() => initialSteps(language));
  schedule(() => steps((s) => analysisDone(s, text, now())), TIMELINE.analysis);
  schedule(() => steps((s) => planDone(s, now())), TIMELINE.plan);
  schedule(
    () => runPool({ runId, text, setPoolState: io.setPoolState, now, random }),
    TIMELINE.pool,
  );
  schedule(() => steps((s) => pathCheckpointAdded(s, now())), TIMELINE.pathCheckpoint);

  const finish = (answer) => io.finish(runId, answer);
  schedule(async () => {
    let answer;
    try {
      const { searchText, sources } = await io.search(text);
      io.setSources(runId, sources);
      answer = await io.query(workspacePrompt(text, searchText));
    } catch (err) {
      console.error('[WORKSPACE] 실행 단계 오류:', err);
      finish(`❌ 오류: ${err?.message ?? err}`);
      return;
    }
    steps((s) => executionDone(s, text, now()));
    schedule(() => {
      steps((s) => integrationDone(s, now()));
      schedule(() => finish(answer), TIMELINE.answerAfterIntegration);
    }, TIMELINE.integrationAfterQuery);
  }, TIMELINE.query);
}
