// The worker threads that run task commands.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

#include "common/result.hpp"

namespace ulvo::bridge {

// Task commands block (children, dialogs, files), so a small fixed pool would let a few slow
// calls starve every other command. This pool starts a worker whenever a job would otherwise
// wait, up to a bound far above any number of calls a user keeps waiting at once, and lets
// surplus workers go after a while without work. Beyond the bound jobs wait their turn, so a
// burst of calls costs memory for its queue, never thousands of threads.
class TaskPool {
  public:
    // Starts one detached thread running `work`; false when the system refuses one.
    using Starter = std::function<bool(std::function<void()> work)>;

    static constexpr std::size_t k_default_max_workers = 256;

    // Lives until the process ends: workers may still be blocked inside handlers at exit.
    static TaskPool& shared();

    // For tests: a pool of its own, with another bound or a starter that fails on demand.
    explicit TaskPool(std::size_t max_workers, Starter starter = {});
    // Waits for the workers to finish the queued jobs and end.
    ~TaskPool();
    TaskPool(const TaskPool&) = delete;
    TaskPool& operator=(const TaskPool&) = delete;

    // Any thread. Queues the job; the error, when no worker could be started for it, is the
    // system's text and the job is dropped without running.
    Result<void> submit(std::function<void()> job);

    std::size_t worker_count() const;

  private:
    void work();

    const std::size_t m_max_workers;
    const Starter m_starter;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_ended;
    std::deque<std::function<void()>> m_jobs;
    std::size_t m_workers = 0;
    std::size_t m_idle = 0;
    bool m_stopping = false;
};

} // namespace ulvo::bridge
