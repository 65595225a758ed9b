// TaskPool: an elastic set of detached workers.
#include "bridge/task_pool.hpp"

#include <chrono>
#include <thread>

namespace ulvo::bridge {
namespace {
constexpr auto k_idle_timeout = std::chrono::seconds(30);
const std::size_t k_kept_workers = std::max(2u, std::thread::hardware_concurrency());
} // namespace

TaskPool& TaskPool::shared() {
    static TaskPool* pool = new TaskPool;
    return *pool;
}

void TaskPool::submit(std::function<void()> job) {
    std::lock_guard lock(m_mutex);
    m_jobs.push_back(std::move(job));
    // Every queued job needs an idle worker to take it; add one when there are too few.
    if (m_jobs.size() > m_idle) {
        ++m_workers;
        ++m_idle;
        std::thread([this] { work(); }).detach();
    } else {
        m_wake.notify_one();
    }
}

std::size_t TaskPool::worker_count() const {
    std::lock_guard lock(m_mutex);
    return m_workers;
}

void TaskPool::work() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (!m_wake.wait_for(lock, k_idle_timeout, [this] { return !m_jobs.empty(); })) {
            if (m_workers > k_kept_workers) {
                --m_workers;
                --m_idle;
                return;
            }
            continue;
        }
        auto job = std::move(m_jobs.front());
        m_jobs.pop_front();
        --m_idle;
        lock.unlock();
        job();  // the dispatcher's job catches everything a handler throws
        lock.lock();
        ++m_idle;
    }
}

} // namespace ulvo::bridge
