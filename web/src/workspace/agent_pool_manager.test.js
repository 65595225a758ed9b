import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { AgentPoolManager } from './agent_pool_manager.js';
import { seededRandom } from '../test/seeded_random.js';

function task(id, taskType) {
  return { id, agent: 'any', taskType, input: {}, status: 'pending', timestamp: 0 };
}

function manager(config = {}, seed = 7) {
  return new AgentPoolManager(
    { maxAgents: 4, autoScale: false, ...config },
    { random: seededRandom(seed), now: Date.now },
  );
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(1_700_000_000_000);
});
afterEach(() => vi.useRealTimers());

describe('agents', () => {
  it('a new agent is idle with a full success rate and an id of its time and random part', () => {
    const pool = manager();
    const agent = pool.createSpecializedAgent('Validator', '검증', ['validate_output']);
    expect(agent).toMatchObject({
      name: 'Validator',
      specialty: '검증',
      status: 'idle',
      completedTasks: 0,
      successRate: 100,
    });
    expect(agent.id).toMatch(/^agent_1700000000000_[0-9a-z]{1,9}$/);
  });

  it('a full pool without auto-scaling refuses a new agent', () => {
    const pool = manager();
    for (let i = 0; i < 4; i += 1) pool.createSpecializedAgent(`A${i}`, 's', []);
    expect(() => pool.createSpecializedAgent('E', 's', [])).toThrow(
      'Agent pool is full (max: 4) and autoScale is disabled',
    );
  });

  it('a full pool with auto-scaling gives an idle agent the new role without notifying', () => {
    const pool = manager({ maxAgents: 2, autoScale: true });
    const first = pool.createSpecializedAgent('A', 's', []);
    pool.createSpecializedAgent('B', 's', []);
    const notify = vi.fn();
    pool.setStateChangeCallback(notify);
    const reused = pool.createSpecializedAgent('C', 't', ['x']);
    expect(reused).toBe(first);
    expect(reused).toMatchObject({ name: 'C', specialty: 't', capabilities: ['x'] });
    expect(notify).not.toHaveBeenCalled();
    expect(pool.getPoolState().totalAgents).toBe(2);
  });

  it('auto-scaling with no idle agent fails with a clear text', () => {
    const pool = manager({ maxAgents: 1, autoScale: true });
    pool.createSpecializedAgent('A', 's', []);
    pool.pool.values().next().value.status = 'working';
    expect(() => pool.createSpecializedAgent('B', 's', [])).toThrow(
      'Agent pool is full (max: 1) and no agent is idle',
    );
  });
});

describe('batches', () => {
  it('spreads the tasks round-robin over one idle agent per task type', async () => {
    const pool = manager();
    const agents = ['A', 'B', 'C'].map((n) => pool.createSpecializedAgent(n, 's', []));
    const tasks = [
      task('t0', 'x'),
      task('t1', 'y'),
      task('t2', 'x'),
      task('t3', 'y'),
      task('t4', 'x'),
    ];
    const batch = pool.createParallelBatch(tasks, null);
    const run = pool.executeBatch(batch);
    expect(batch.agents.map((a) => a.name)).toEqual(['A', 'B']);
    expect(agents[0].assignedTasks.map((t) => t.id)).toEqual(['t0', 't2', 't4']);
    expect(agents[1].assignedTasks.map((t) => t.id)).toEqual(['t1', 't3']);
    expect(agents[2].status).toBe('idle');
    await vi.advanceTimersByTimeAsync(1500);
    await run;
    expect(batch).toMatchObject({ status: 'completed', successCount: 5, failureCount: 0 });
    expect(agents.map((a) => a.status)).toEqual(['idle', 'idle', 'idle']);
    expect(agents[0].completedTasks).toBe(3);
  });

  it('a batch with no idle agent completes with every task failed, without throwing', async () => {
    const pool = manager();
    const events = [];
    const batch = pool.createParallelBatch([task('t0', 'x'), task('t1', 'y')], 'batch_0');
    await expect(pool.executeBatch(batch, (e) => events.push(e))).resolves.toBe(batch);
    expect(batch).toMatchObject({
      status: 'completed',
      successCount: 0,
      failureCount: 2,
      dependsOn: 'batch_0',
    });
    expect(events).toEqual([]);
  });

  it('takes 500 to 1500 ms per task and sends running and completed events', async () => {
    const pool = manager({}, 3);
    pool.createSpecializedAgent('A', 's', []);
    const events = [];
    const batch = pool.createParallelBatch([task('t0', 'x')], null);
    const run = pool.executeBatch(batch, (e) => events.push(e));
    await vi.advanceTimersByTimeAsync(499);
    expect(batch.status).toBe('executing');
    await vi.advanceTimersByTimeAsync(1001);
    await run;
    expect(events.map((e) => e.status)).toEqual(['running', 'completed']);
    expect(events[1].executionTime).toBeGreaterThanOrEqual(500);
    expect(events[1].executionTime).toBeLessThanOrEqual(1500);
    expect(batch.totalExecutionTime).toBe(events[1].executionTime);
  });

  it('retries a failed wait after the delay and reports the retry count', async () => {
    let calls = 0;
    const sleep = (ms) => {
      calls += 1;
      return calls === 1
        ? Promise.reject(new Error('lost'))
        : new Promise((r) => setTimeout(r, ms));
    };
    const pool = new AgentPoolManager(
      { maxAgents: 1, retryPolicy: { maxRetries: 2, delayMs: 500 } },
      { random: () => 0, sleep },
    );
    pool.createSpecializedAgent('A', 's', []);
    const events = [];
    const batch = pool.createParallelBatch([task('t0', 'x')], null);
    const run = pool.executeBatch(batch, (e) => events.push(e));
    await vi.advanceTimersByTimeAsync(1000);
    await run;
    expect(events.at(-1)).toMatchObject({ taskId: 't0', status: 'completed', retryCount: 1 });
    expect(batch.successCount).toBe(1);
  });

  it('gives up after the last retry with the count in the message', async () => {
    const sleep = (ms) => (ms === 0 ? Promise.resolve() : Promise.reject(new Error('lost')));
    const pool = new AgentPoolManager(
      { maxAgents: 1, retryPolicy: { maxRetries: 2, delayMs: 0 } },
      { random: () => 0, sleep },
    );
    pool.createSpecializedAgent('A', 's', []);
    const events = [];
    const batch = pool.createParallelBatch([task('t0', 'x')], null);
    await pool.executeBatch(batch, (e) => events.push(e));
    expect(events.at(-1)).toMatchObject({ taskId: 't0', message: 'Task failed after 2 retries' });
    expect(batch).toMatchObject({ successCount: 0, failureCount: 1, status: 'completed' });
  });
});

describe('pool state', () => {
  it('is all zero for an empty pool', () => {
    expect(manager().getPoolState()).toEqual({
      totalAgents: 0,
      activeAgents: 0,
      idleAgents: 0,
      agents: [],
      batches: [],
      overallProgress: 0,
      estimatedTimeRemaining: 0,
      throughput: 0,
    });
  });

  it('estimates the time left from the mean over all batches', () => {
    const pool = manager();
    const done = pool.createParallelBatch([task('a', 'x'), task('b', 'x')], null);
    Object.assign(done, { status: 'completed', successCount: 2, totalExecutionTime: 1200 });
    pool.createParallelBatch([task('c', 'x')], null);
    const state = pool.getPoolState();
    expect(state.estimatedTimeRemaining).toBe(600);
    expect(state.overallProgress).toBe(67);
    expect(state.throughput).toBe(1.67);
  });

  it('falls back to one second a pending batch when nothing has run', () => {
    const pool = manager();
    pool.createParallelBatch([task('a', 'x')], null);
    pool.createParallelBatch([task('b', 'x')], null);
    expect(pool.getPoolState().estimatedTimeRemaining).toBe(2000);
  });

  it('notifies a fresh snapshot that later changes do not alter', () => {
    const pool = manager();
    const states = [];
    pool.setStateChangeCallback((s) => states.push(s));
    const agent = pool.createSpecializedAgent('A', 's', []);
    agent.status = 'working';
    expect(states[0].agents[0].status).toBe('idle');
    expect(pool.getPoolState()).toMatchObject({ activeAgents: 1, idleAgents: 0 });
  });
});
