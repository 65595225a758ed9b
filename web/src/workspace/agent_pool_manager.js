// The page's agent pool: agents with specialties, and batches of tasks run in parallel with
// simulated work (a random wait per task). Its random source and sleep are injectable, so tests
// drive it with a seeded source and fake timers.
export const DEFAULT_RETRY_POLICY = Object.freeze({ maxRetries: 0, delayMs: 0 });

function defaultSleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

export class AgentPoolManager {
  constructor(config = {}, { random = Math.random, now = Date.now, sleep = defaultSleep } = {}) {
    this.config = {
      maxAgents: config.maxAgents ?? 4,
      autoScale: config.autoScale ?? false,
      retryPolicy: { ...DEFAULT_RETRY_POLICY, ...(config.retryPolicy ?? {}) },
    };
    // Carried for callers; the pool does not act on them.
    this.specializations = config.specializations ?? [];
    this.taskTimeout = config.taskTimeout;
    this.loadBalancing = config.loadBalancing;
    this.pool = new Map();
    this.batches = new Map();
    this.batchCounter = 0;
    this.onStateChange = null;
    this.random = random;
    this.now = now;
    this.sleep = sleep;
  }

  setStateChangeCallback(callback) {
    this.onStateChange = callback;
  }

  notify() {
    this.onStateChange?.(this.getPoolState());
  }

  newAgentId() {
    return `agent_${this.now()}_${this.random().toString(36).slice(2, 11)}`;
  }

  createSpecializedAgent(name, specialty, capabilities = []) {
    const agent = {
      id: this.newAgentId(),
      name,
      specialty,
      status: 'idle',
      assignedTasks: [],
      completedTasks: 0,
      successRate: 100,
      capabilities: [...capabilities],
    };
    if (this.pool.size < this.config.maxAgents) {
      this.pool.set(agent.id, agent);
      this.notify();
      return agent;
    }
    if (this.config.autoScale) {
      const idle = [...this.pool.values()].find((a) => a.status === 'idle');
      if (idle) {
        Object.assign(idle, { name, specialty, capabilities: [...capabilities] });
        return idle;
      }
      throw new Error(`Agent pool is full (max: ${this.config.maxAgents}) and no agent is idle`);
    }
    throw new Error(`Agent pool is full (max: ${this.config.maxAgents}) and autoScale is disabled`);
  }

  createParallelBatch(tasks, dependsOn) {
    this.batchCounter += 1;
    const batch = {
      id: `batch_${this.batchCounter}`,
      batchNumber: this.batchCounter,
      totalTasks: tasks.length,
      status: 'queued',
      agents: [],
      tasks,
      successCount: 0,
      failureCount: 0,
      dependsOn,
    };
    this.batches.set(batch.id, batch);
    return batch;
  }

  workTime() {
    return 500 + this.random() * 1000;
  }

  async executeBatch(batch, eventCallback = () => {}) {
    const start = this.now();
    batch.status = 'executing';
    batch.startTime = start;
    this.notify();
    try {
      const groups = [...new Set(batch.tasks.map((t) => t.taskType))];
      const idle = [...this.pool.values()].filter((a) => a.status === 'idle');
      batch.agents = idle.slice(0, groups.length);
      for (const agent of batch.agents) {
        agent.status = 'working';
        agent.assignedTasks = [];
      }
      const runs = batch.tasks.map((task, i) => {
        // With no agent to run it, a task ends abnormally at once.
        if (batch.agents.length === 0)
          return Promise.reject(new Error('no idle agent for the task'));
        return this.executeTask(batch.agents[i % batch.agents.length], task, batch, eventCallback);
      });
      const outcomes = await Promise.allSettled(runs);
      for (const outcome of outcomes) {
        if (outcome.status === 'fulfilled') batch.successCount += 1;
        else batch.failureCount += 1;
      }
      batch.status = 'completed';
    } catch (err) {
      batch.status = 'failed';
      eventCallback({ error: err?.message ?? String(err) });
    }
    batch.endTime = this.now();
    batch.totalExecutionTime = batch.endTime - start;
    for (const agent of batch.agents) agent.status = 'idle';
    this.notify();
    return batch;
  }

  async executeTask(agent, task, batch, eventCallback) {
    agent.assignedTasks.push(task);
    task.status = 'running';
    const startTime = this.now();
    const base = {
      agentId: agent.id,
      agentName: agent.name,
      taskId: task.id,
      taskType: task.taskType,
      batchId: batch.id,
    };
    eventCallback({ ...base, status: 'running', startTime });
    try {
      await this.sleep(this.workTime());
      task.status = 'completed';
      task.executionTime = this.now() - startTime;
      agent.completedTasks += 1;
      eventCallback({ ...base, status: 'completed', startTime, executionTime: task.executionTime });
      return task;
    } catch (err) {
      task.status = 'failed';
      task.error = err?.message ?? String(err);
      task.executionTime = this.now() - startTime;
      if (this.config.retryPolicy.maxRetries > 0)
        return this.retryTask(agent, task, batch, eventCallback, 0);
      throw err;
    }
  }

  async retryTask(agent, task, batch, eventCallback, attempt) {
    const base = { agentId: agent.id, taskId: task.id, batchId: batch.id };
    if (attempt >= this.config.retryPolicy.maxRetries) {
      eventCallback({
        ...base,
        status: task.status,
        message: `Task failed after ${attempt} retries`,
      });
      throw new Error(task.error);
    }
    await this.sleep(this.config.retryPolicy.delayMs);
    try {
      await this.sleep(this.workTime());
      task.status = 'completed';
      agent.completedTasks += 1;
      eventCallback({ ...base, status: task.status, retryCount: attempt + 1 });
      return task;
    } catch {
      return this.retryTask(agent, task, batch, eventCallback, attempt + 1);
    }
  }

  getPoolState() {
    // Snapshots: views keep what they were given while the pool goes on changing its records.
    const agents = [...this.pool.values()].map((a) => ({
      ...a,
      assignedTasks: [...a.assignedTasks],
    }));
    const batches = [...this.batches.values()].map((b) => ({
      ...b,
      agents: b.agents.map((a) => ({ ...a })),
    }));
    const sum = (list, pick) => list.reduce((total, item) => total + (pick(item) ?? 0), 0);

    const totalTasks = sum(batches, (b) => b.totalTasks);
    const overallProgress =
      batches.length === 0 || totalTasks === 0
        ? 0
        : Math.round((sum(batches, (b) => b.successCount) / totalTasks) * 100);

    const pending = batches.filter((b) => b.status !== 'completed' && b.status !== 'failed').length;
    let estimatedTimeRemaining = 0;
    if (pending > 0) {
      const mean = sum(batches, (b) => b.totalExecutionTime) / batches.length;
      estimatedTimeRemaining = Math.round(pending * (mean || 1000));
    }

    const completed = batches.filter((b) => b.status === 'completed');
    let throughput = 0;
    if (completed.length > 0) {
      const seconds = sum(completed, (b) => b.totalExecutionTime) / 1000;
      throughput =
        seconds === 0
          ? 0
          : Math.round((sum(completed, (b) => b.successCount) / seconds) * 100) / 100;
    }

    return {
      totalAgents: agents.length,
      activeAgents: agents.filter((a) => a.status === 'working').length,
      idleAgents: agents.filter((a) => a.status === 'idle').length,
      agents,
      batches,
      overallProgress,
      estimatedTimeRemaining,
      throughput,
    };
  }
}
