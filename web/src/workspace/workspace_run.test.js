import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { TIMELINE, startWorkspaceRun } from './workspace_run.js';
import { resolveCheckpoint } from '../chat/send_state.js';
import { workspacePrompt } from './workspace_prompt.js';
import { seededRandom } from '../test/seeded_random.js';

// A frame double: the latest run owns the steps; writes of an older run are dropped, as the frame does.
function frame() {
  const state = { currentRun: null, steps: [], pool: null, sources: null, finished: [], stale: 0 };
  const owned = (runId) => {
    if (runId === state.currentRun) return true;
    state.stale += 1;
    return false;
  };
  return {
    state,
    begin(runId) {
      state.currentRun = runId;
    },
    io(overrides = {}) {
      return {
        search: vi.fn(async () => ({
          searchText: '\n\n[웹 검색 결과]\n1. t\n   s',
          sources: [{ title: 't' }],
        })),
        query: vi.fn(async () => '최종 답변'),
        setSteps: (runId, update) => {
          if (owned(runId)) state.steps = update(state.steps);
        },
        setPoolState: (runId, pool) => {
          if (owned(runId)) state.pool = pool;
        },
        setSources: (runId, sources) => {
          if (owned(runId)) state.sources = sources;
        },
        // The final answer always goes to the conversation of its own run.
        finish: (runId, answer) => state.finished.push({ runId, answer }),
        ...overrides,
      };
    },
  };
}

const statuses = (steps) => steps.map((s) => s.status);

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(1_700_000_000_000);
  vi.spyOn(console, 'log').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('a workspace run', () => {
  it('walks the four steps on the timeline and ends with the answer', async () => {
    const f = frame();
    f.begin('r1');
    const io = f.io();
    startWorkspaceRun({ runId: 'r1', text: '양자 컴퓨팅이란 무엇인가', language: 'ko' }, io, {
      random: seededRandom(1),
    });
    expect(f.state.steps.map((s) => s.name)).toEqual(['분석', '계획', '실행', '통합']);
    expect(statuses(f.state.steps)).toEqual(['processing', 'pending', 'pending', 'pending']);

    await vi.advanceTimersByTimeAsync(TIMELINE.analysis);
    expect(statuses(f.state.steps)).toEqual(['completed', 'processing', 'pending', 'pending']);
    expect(f.state.steps[0].agents[0].result).toBe(
      '사용자 입력 분석 완료: "양자 컴퓨팅이란 무엇인가..."',
    );
    expect(f.state.steps[0].agentMessages).toHaveLength(3);

    await vi.advanceTimersByTimeAsync(TIMELINE.plan - TIMELINE.analysis);
    expect(statuses(f.state.steps)).toEqual(['completed', 'completed', 'processing', 'pending']);
    expect(
      f.state.steps[1].agentMessages.map(
        (m) => m.timestamp - f.state.steps[1].agentMessages[0].timestamp,
      ),
    ).toEqual([0, 150, 300, 450]);

    await vi.advanceTimersByTimeAsync(TIMELINE.pool - TIMELINE.plan);
    expect(f.state.pool).toMatchObject({ totalAgents: 4 });
    expect(f.state.pool.agents.map((a) => a.name)).toEqual([
      'Data Analyzer',
      'AI Inference',
      'Validator',
      'Formatter',
    ]);

    await vi.advanceTimersByTimeAsync(TIMELINE.pathCheckpoint - TIMELINE.pool);
    const decision = f.state.steps[1].checkpoints[0];
    expect(decision).toMatchObject({
      id: 'checkpoint-path-selection',
      type: 'decision',
      status: 'pending',
      stepNumber: 2,
    });
    expect(decision.options.map((o) => o.id)).toEqual([
      'path-conservative',
      'path-standard',
      'path-aggressive',
    ]);

    await vi.advanceTimersByTimeAsync(TIMELINE.query - TIMELINE.pathCheckpoint);
    expect(io.search).toHaveBeenCalledWith('양자 컴퓨팅이란 무엇인가');
    expect(io.query).toHaveBeenCalledWith(
      workspacePrompt('양자 컴퓨팅이란 무엇인가', '\n\n[웹 검색 결과]\n1. t\n   s'),
    );
    expect(f.state.sources).toEqual([{ title: 't' }]);
    expect(statuses(f.state.steps)).toEqual(['completed', 'completed', 'completed', 'processing']);
    const step3 = f.state.steps[2];
    expect(step3.actionLogs.map((l) => [l.action, l.duration])).toEqual([
      ['analyze_data', 120],
      ['generate_report', 450],
      ['validate_output', 150],
      ['format_document', 80],
    ]);
    expect(step3.artifacts.map((a) => a.path)).toEqual([
      '.ulvo/output/analysis.json',
      '.ulvo/output/report.md',
    ]);

    await vi.advanceTimersByTimeAsync(TIMELINE.integrationAfterQuery);
    // The pool's batch has finished by now: four tasks on four agents, each 500 to 1500 ms.
    expect(f.state.pool.batches[0]).toMatchObject({
      status: 'completed',
      successCount: 4,
      failureCount: 0,
    });
    expect(f.state.pool.batches[0].agents).toHaveLength(4);
    expect(f.state.pool.overallProgress).toBe(100);
    expect(statuses(f.state.steps)).toEqual(['completed', 'completed', 'completed', 'completed']);
    expect(f.state.steps[3].checkpoints[0]).toMatchObject({
      id: 'checkpoint-final-approval',
      type: 'review',
    });
    expect(f.state.finished).toEqual([]);

    await vi.advanceTimersByTimeAsync(TIMELINE.answerAfterIntegration);
    expect(f.state.finished).toEqual([{ runId: 'r1', answer: '최종 답변' }]);
  });

  it('names the steps in English for other languages', () => {
    const f = frame();
    f.begin('r1');
    startWorkspaceRun({ runId: 'r1', text: 'x', language: 'en' }, f.io());
    expect(f.state.steps.map((s) => s.name)).toEqual(['Analyze', 'Plan', 'Execute', 'Integrate']);
  });

  it('a failing query ends the run at once with the error, leaving the shown steps', async () => {
    const f = frame();
    f.begin('r1');
    const io = f.io({ query: vi.fn(async () => Promise.reject(new Error('연결 끊김'))) });
    startWorkspaceRun({ runId: 'r1', text: '질문', language: 'ko' }, io);
    await vi.advanceTimersByTimeAsync(TIMELINE.query);
    expect(f.state.finished).toEqual([{ runId: 'r1', answer: '❌ 오류: 연결 끊김' }]);
    expect(statuses(f.state.steps)).toEqual(['completed', 'completed', 'processing', 'pending']);
    await vi.advanceTimersByTimeAsync(5000);
    expect(f.state.finished).toHaveLength(1);
  });

  it('two overlapping sends: the older run never writes into the newer one, each answer goes to its own run', async () => {
    const f = frame();
    const io = f.io({
      query: vi.fn(async (prompt) => (prompt.includes('"첫 질문"') ? '첫 답' : '둘째 답')),
    });
    f.begin('r1');
    startWorkspaceRun({ runId: 'r1', text: '첫 질문', language: 'ko' }, io);
    await vi.advanceTimersByTimeAsync(1000);
    f.begin('r2');
    startWorkspaceRun({ runId: 'r2', text: '둘째 질문', language: 'ko' }, io);
    expect(statuses(f.state.steps)).toEqual(['processing', 'pending', 'pending', 'pending']);
    await vi.advanceTimersByTimeAsync(600);
    // r1's plan step at 1,500 ms was dropped: r2 is only at its analysis.
    expect(statuses(f.state.steps)).toEqual(['completed', 'processing', 'pending', 'pending']);
    expect(f.state.steps[0].agents[0].result).toContain('둘째 질문');
    await vi.advanceTimersByTimeAsync(10_000);
    expect(f.state.finished).toEqual([
      { runId: 'r1', answer: '첫 답' },
      { runId: 'r2', answer: '둘째 답' },
    ]);
    expect(f.state.stale).toBeGreaterThan(0);
    expect(statuses(f.state.steps)).toEqual(['completed', 'completed', 'completed', 'completed']);
  });
});

describe('checkpoints', () => {
  async function stepsWithCheckpoints() {
    const f = frame();
    f.begin('r');
    startWorkspaceRun({ runId: 'r', text: 'q', language: 'ko' }, f.io());
    await vi.advanceTimersByTimeAsync(10_000);
    return f.state.steps;
  }

  it('choosing a path marks the option and approves, on a copy of the steps', async () => {
    const steps = await stepsWithCheckpoints();
    const next = resolveCheckpoint(steps, 2, 'checkpoint-path-selection', {
      selectedOptionId: 'path-standard',
      status: 'approved',
      resolvedAt: 42,
    });
    expect(next[1].checkpoints[0]).toMatchObject({
      selectedOptionId: 'path-standard',
      status: 'approved',
      resolvedAt: 42,
    });
    expect(steps[1].checkpoints[0].status).toBe('pending');
  });

  it('approve and reject set their status, feedback and time', async () => {
    const steps = await stepsWithCheckpoints();
    const approve = { status: 'approved', resolvedAt: 7 };
    expect(
      resolveCheckpoint(steps, 4, 'checkpoint-final-approval', approve)[3].checkpoints[0],
    ).toMatchObject(approve);
    const reject = { status: 'rejected', feedback: 'no', resolvedAt: 8 };
    expect(
      resolveCheckpoint(steps, 4, 'checkpoint-final-approval', reject)[3].checkpoints[0],
    ).toMatchObject({
      status: 'rejected',
      feedback: 'no',
      resolvedAt: 8,
    });
  });

  it.each([
    ['an unknown id', 2, 'nope'],
    ['the id in another step', 4, 'checkpoint-path-selection'],
    ['an unknown step', 9, 'checkpoint-path-selection'],
  ])('%s changes nothing', async (_name, step, id) => {
    const steps = await stepsWithCheckpoints();
    expect(resolveCheckpoint(steps, step, id, { status: 'approved' })).toBe(steps);
  });
});

describe('the workspace prompt', () => {
  it('quotes the text unchanged after the marker and says when there is no search result', () => {
    const text = '따옴표 " 와 줄\n바꿈';
    const prompt = workspacePrompt(text, '');
    expect(
      prompt.startsWith(
        '[ULVO WORKSPACE PROTOCOL - 정확성 강화]\n\n당신은 ULVO Intelligence Platform의 Workspace 모드 에이전트입니다.\n목표: 웹 검색 결과와 고급 추론을 통해 정확하고 신뢰할 수 있는 답변 제공',
      ),
    ).toBe(true);
    expect(prompt).toContain('(검색 결과 없음)');
    expect(prompt).toContain(
      '⚠️ 중요: 검색 결과의 정보를 먼저 사용하고, 자신의 지식은 보충으로만 사용하세요.',
    );
    expect(
      prompt.endsWith(
        `---\n[사용자 질문]\n"${text}"\n\n위의 ULVO WORKSPACE PROTOCOL을 따라 정확하고 신뢰할 수 있는 답변을 제공하세요.`,
      ),
    ).toBe(true);
    for (const heading of [
      '[PHASE 1: 질문 분석]',
      '[PHASE 2: 웹 검색 결과 활용 (필수)]',
      '[PHASE 3: 답변 구성 (Chain of Thought)]',
      '[QUALITY STANDARDS]',
      '[CRITICAL RULES]',
      '[RESPONSE FORMAT]',
      '**직접 답변**',
      '**상세 설명**',
      '**웹 검색 기반**',
      '**추가 정보**',
      '정확한 정보를 알 수 없습니다',
    ]) {
      expect(prompt).toContain(heading);
    }
  });

  it('carries the search text instead of the no-result line', () => {
    const prompt = workspacePrompt('q', '\n\n[웹 검색 결과]\n1. A');
    expect(prompt).toContain('[웹 검색 결과]\n1. A');
    expect(prompt).not.toContain('(검색 결과 없음)');
  });
});
