// Credentials that look one account up ahead, while the application starts.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "common/ports.hpp"

namespace ulvo {

// Passes every call to `inner`, except that `look_up_ahead` starts the read of one account on a
// thread of its own, and the first read of that account takes its answer: a keyring's round trips
// (and its unlock prompt, where it is locked) then overlap the page's loading instead of following
// it. A store or removal of the account before that read drops the answer read ahead, so a read
// never yields what was there before a change made through this object.
class PrefetchedCredentials final : public Credentials {
  public:
    explicit PrefetchedCredentials(std::shared_ptr<Credentials> inner);

    // Any thread; once. The lookup thread holds `inner` and the answer, so it may outlive this
    // object (a process that ends while the keyring still asks).
    void look_up_ahead(std::string account);

    // Any thread.
    Result<void> store(std::string_view account, std::string_view secret) override;
    // Any thread. The first read of the account looked up ahead waits for that lookup.
    Result<std::optional<std::string>> read(std::string_view account) override;
    // Any thread.
    Result<void> remove(std::string_view account) override;

  private:
    struct Ahead;

    // The answer read ahead for `account`, taken out (so used once), or null.
    std::shared_ptr<Ahead> take(std::string_view account);

    std::shared_ptr<Credentials> m_inner;
    std::mutex m_mutex;
    std::shared_ptr<Ahead> m_ahead;
};

} // namespace ulvo
