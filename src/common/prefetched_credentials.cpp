// Credentials that look one account up ahead, while the application starts.
#include "common/prefetched_credentials.hpp"

#include <condition_variable>
#include <thread>
#include <utility>

namespace ulvo {

// Reads one account's secret on a detached thread and hands the answer to the first caller who
// asks for it. look_up_ahead publishes a shared Ahead, the thread fills it in, and take removes it
// under the object's mutex before read waits on it. The Ahead's own mutex guards just the answer,
// so a slow lookup does not hold up calls for other accounts.
struct PrefetchedCredentials::Ahead {
    std::string account;
    std::mutex mutex;
    std::condition_variable done;
    std::optional<Result<std::optional<std::string>>> answer;
};

PrefetchedCredentials::PrefetchedCredentials(std::shared_ptr<Credentials> inner)
    : m_inner(std::move(inner)) {}

void PrefetchedCredentials::look_up_ahead(std::string account) {
    auto ahead = std::make_shared<Ahead>();
    // Set before the Ahead is shared and not changed afterwards, so it is read without the Ahead's
    // mutex.
    ahead->account = std::move(account);
    {
        const std::scoped_lock lock(m_mutex);
        m_ahead = ahead;
    }
    std::thread([ahead, inner = m_inner] {
        auto answer = inner->read(ahead->account);
        {
            const std::scoped_lock lock(ahead->mutex);
            ahead->answer = std::move(answer);
        }
        ahead->done.notify_all();
    }).detach();
}

std::shared_ptr<PrefetchedCredentials::Ahead>
PrefetchedCredentials::take(std::string_view account) {
    const std::scoped_lock lock(m_mutex);
    if (!m_ahead || m_ahead->account != account) return nullptr;
    // Comparing and removing under one lock lets a single caller win; a second concurrent read
    // goes to `inner`.
    return std::exchange(m_ahead, nullptr);
}

Result<void> PrefetchedCredentials::store(std::string_view account, std::string_view secret) {
    take(account);
    return m_inner->store(account, secret);
}

Result<std::optional<std::string>> PrefetchedCredentials::read(std::string_view account) {
    if (auto ahead = take(account)) {
        std::unique_lock lock(ahead->mutex);
        // The predicate also covers an answer that arrived before the wait began, whose
        // notification is already past.
        ahead->done.wait(lock, [&] { return ahead->answer.has_value(); });
        return std::move(*ahead->answer);
    }
    return m_inner->read(account);
}

Result<void> PrefetchedCredentials::remove(std::string_view account) {
    take(account);
    return m_inner->remove(account);
}

} // namespace ulvo
