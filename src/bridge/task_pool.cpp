// TaskPool: a bounded elastic set of detached workers.
#include "bridge/task_pool.hpp"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <thread>

#include "common/files.hpp"

namespace ulvo::bridge {
namespace {

constexpr auto k_idle_timeout = std::chrono::seconds(30);
const std::size_t k_kept_workers = std::max(2U, std::thread::hardware_concurrency());

bool start_thread(std::function<void()> work) {
    try {
        std::thread(std::move(work)).detach();
        return true;
    } catch (const std::system_error&) {
        return false; // out of threads or memory: the caller answers the call
    }
}

} // namespace

TaskPool& TaskPool::shared() {
    static auto* pool = new TaskPool(k_default_max_workers);
    return *pool;
}

TaskPool::TaskPool(std::size_t max_workers, Starter starter)
    : m_max_workers(std::max<std::size_t>(1, max_workers)),
      m_starter(starter ? std::move(starter) : Starter(start_thread)) {}

TaskPool::~TaskPool() {
    std::unique_lock lock(m_mutex);
    m_stopping = true;
    m_wake.notify_all();
    m_ended.wait(lock, [this] { return m_workers == 0; });
}

Result<void> TaskPool::submit(std::function<void()> job) {
    std::lock_guard lock(m_mutex);
    // Every queued job needs an idle worker to take it; add one when there are too few and the
    // bound allows. At the bound the job waits for the next worker that comes free.
    if (m_jobs.size() + 1 <= m_idle || m_workers >= m_max_workers) {
        m_jobs.push_back(std::move(job));
        m_wake.notify_one();
        return {};
    }
    if (!m_starter([this] { work(); })) {
        // With no worker at all the job would never run; with busy ones it could wait behind
        // calls that never end. Either way the caller hears it now.
        return Error{os_error_text(EAGAIN)};
    }
    ++m_workers;
    ++m_idle;
    m_jobs.push_back(std::move(job));
    return {};
}

std::size_t TaskPool::worker_count() const {
    std::lock_guard lock(m_mutex);
    return m_workers;
}

void TaskPool::work() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        const bool has_job =
            m_wake.wait_for(lock, k_idle_timeout, [this] { return !m_jobs.empty() || m_stopping; });
        if (m_jobs.empty() && (m_stopping || (!has_job && m_workers > k_kept_workers))) {
            --m_workers;
            --m_idle;
            m_ended.notify_all();
            return;
        }
        if (m_jobs.empty()) continue;
        auto job = std::move(m_jobs.front());
        m_jobs.pop_front();
        --m_idle;
        lock.unlock();
        job();         // the dispatcher's job catches everything a handler throws
        job = nullptr; // what the job holds goes before the worker counts as idle again
        lock.lock();
        ++m_idle;
    }
}

} // namespace ulvo::bridge
