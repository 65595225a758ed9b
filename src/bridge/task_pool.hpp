// The worker threads that run task commands.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace ulvo::bridge {

// Task commands block (children, dialogs, files), so a fixed pool would let a few slow calls
// starve every other command. This pool grows a worker whenever a job would otherwise wait,
// and lets surplus workers go after a while without work.
class TaskPool {
public:
    // Lives until the process ends: workers may still be blocked inside handlers at exit.
    static TaskPool& shared();

    // Any thread.
    void submit(std::function<void()> job);

    std::size_t worker_count() const;

private:
    TaskPool() = default;
    void work();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    std::size_t m_workers = 0;
    std::size_t m_idle = 0;
};

} // namespace ulvo::bridge
