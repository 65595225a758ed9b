// Credentials read ahead: the first read of the account takes the answer looked up at start,
// unless a change of that account came first; everything else reaches the store as it is.
#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "common/prefetched_credentials.hpp"
#include "support/case_name.hpp"

namespace ulvo {
namespace {

// An in-memory store that counts reads and can hold them until opened (a keyring that is slow,
// or waits for its unlock prompt).
class MemoryStore final : public Credentials {
  public:
    Result<void> store(std::string_view account, std::string_view secret) override {
        const std::scoped_lock lock(m_mutex);
        m_items[std::string(account)] = std::string(secret);
        return {};
    }
    // The read is counted and announced before it waits, so a test can tell that a held read has
    // started. Waiting gives up the mutex, which lets open, store and remove proceed meanwhile.
    // The failure and the item are looked up only after the wait, so the answer is the state at
    // opening.
    Result<std::optional<std::string>> read(std::string_view account) override {
        std::unique_lock lock(m_mutex);
        ++m_reads;
        m_read_started.notify_all();
        m_opened.wait(lock, [&] { return m_open; });
        if (m_failure) return Error{*m_failure};
        auto found = m_items.find(std::string(account));
        // A missing account is a success without a value, which callers must tell apart from an
        // error.
        if (found == m_items.end()) return std::optional<std::string>{};
        return std::optional<std::string>{found->second};
    }
    Result<void> remove(std::string_view account) override {
        const std::scoped_lock lock(m_mutex);
        m_items.erase(std::string(account));
        return {};
    }

    // Holds reads only; store and remove still go through.
    void hold() {
        const std::scoped_lock lock(m_mutex);
        m_open = false;
    }
    void open() {
        {
            const std::scoped_lock lock(m_mutex);
            m_open = true;
        }
        // Notified after the mutex is released, so a woken reader does not run straight into a
        // lock still held here.
        m_opened.notify_all();
    }
    // An empty optional ends the failing and lets reads answer from the items again.
    void fail_with(std::optional<std::string> text) {
        const std::scoped_lock lock(m_mutex);
        m_failure = std::move(text);
    }
    void wait_for_reads(int count) {
        std::unique_lock lock(m_mutex);
        // Counts reads that have started, which may not have finished while the store is held. The
        // comparison is >= because more than one may have started by the time this thread wakes.
        m_read_started.wait(lock, [&] { return m_reads >= count; });
    }
    int reads() {
        const std::scoped_lock lock(m_mutex);
        return m_reads;
    }

  private:
    // Guards every field below it; both condition variables wait with it.
    std::mutex m_mutex;
    std::condition_variable m_opened;
    std::condition_variable m_read_started;
    bool m_open = true;
    int m_reads = 0;
    std::optional<std::string> m_failure;
    std::map<std::string, std::string> m_items;
};

using Answer = Result<std::optional<std::string>>;

// Folds the three outcomes, error, no value and value, into one text, so that a test compares a
// single string.
std::string shown(const Answer& answer) {
    if (!answer) return "error: " + answer.error();
    return answer->value_or("(none)");
}

struct Fixture {
    // Shared with the object under test, so a test can change or count at the store directly. It
    // must be declared before credentials, which is initialised from it.
    std::shared_ptr<MemoryStore> keyring = std::make_shared<MemoryStore>();
    PrefetchedCredentials credentials{keyring};

    // Reads ahead while the store holds "old", then changes the store to `now` behind its back.
    void read_ahead_then_change_store(const char* now) {
        ASSERT_TRUE(keyring->store("auth_token", "old"));
        credentials.look_up_ahead("auth_token");
        // Once this returns, the lookup already has "old": an open store keeps its mutex from
        // counting the read to returning its answer, and this wait needs the same mutex. The
        // change below therefore cannot slip in ahead of it.
        keyring->wait_for_reads(1);
        if (now)
            ASSERT_TRUE(keyring->store("auth_token", now));
        else
            ASSERT_TRUE(keyring->remove("auth_token"));
    }
};

TEST(PrefetchedCredentials, TheFirstReadTakesTheAnswerReadAheadLaterReadsAskTheStore) {
    Fixture f;
    f.read_ahead_then_change_store("newer");
    // Changed behind its back (another program): the first read still answers what was read ahead;
    // the next one asks the store again.
    EXPECT_EQ(shown(f.credentials.read("auth_token")), "old");
    // The one read is the lookup's own; taking its answer adds none.
    EXPECT_EQ(f.keyring->reads(), 1);
    EXPECT_EQ(shown(f.credentials.read("auth_token")), "newer");
    EXPECT_EQ(f.keyring->reads(), 2);
}

struct ChangeCase {
    const char* name;
    std::function<Result<void>(PrefetchedCredentials&)> change;
    const char* read_then;
    // Makes the test framework print the case's name instead of the raw bytes of the struct.
    friend void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }
};

class ChangeBeforeTheRead : public testing::TestWithParam<ChangeCase> {};

TEST_P(ChangeBeforeTheRead, DropsTheAnswerReadAheadOfThatAccountOnly) {
    const ChangeCase& c = GetParam();
    Fixture f;
    f.read_ahead_then_change_store("changed behind its back");
    // Unlike the fixture's change, this one goes through the object under test, so it can notice
    // which account is affected.
    ASSERT_TRUE(c.change(f.credentials));
    // For the same account the answer must come from the store after the change. For another
    // account "old" must survive, although the store itself holds something else by now.
    EXPECT_EQ(shown(f.credentials.read("auth_token")), c.read_then);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChangeBeforeTheRead,
    testing::Values(ChangeCase{"Store",
                               [](auto& c) { return c.store("auth_token", "signed in again"); },
                               "signed in again"},
                    ChangeCase{"Removal", [](auto& c) { return c.remove("auth_token"); }, "(none)"},
                    // Another account's change leaves the answer read ahead in place.
                    ChangeCase{"AnotherAccountsStore",
                               [](auto& c) { return c.store("elevenlabs", "key"); }, "old"},
                    ChangeCase{"AnotherAccountsRead",
                               [](auto& c) -> Result<void> {
                                   // An account that is not stored reads as a success without a
                                   // value, so this branch is taken only when the store fails.
                                   if (!c.read("elevenlabs")) return Error{"read"};
                                   return {};
                               },
                               "old"}),
    test::CaseName());

TEST(PrefetchedCredentials, AReadWhileTheLookupRunsWaitsForItInsteadOfAskingAgain) {
    Fixture f;
    ASSERT_TRUE(f.keyring->store("auth_token", "token"));
    // Held before the lookup starts, so the lookup is sure to be still running when the reader
    // thread is made.
    f.keyring->hold();
    f.credentials.look_up_ahead("auth_token");
    f.keyring->wait_for_reads(1);
    Answer answer = Error{"not read"};
    // The reader may ask before or after the store opens. Either order has to end with the same
    // token and a single read of the store.
    std::thread reader([&] { answer = f.credentials.read("auth_token"); });
    f.keyring->open();
    reader.join();
    EXPECT_EQ(shown(answer), "token");
    EXPECT_EQ(f.keyring->reads(), 1);
}

TEST(PrefetchedCredentials, AFailedLookupIsTheFirstReadsAnswerTheNextAsksAgain) {
    Fixture f;
    f.keyring->fail_with("자격 증명 읽기 실패: no keyring");
    f.credentials.look_up_ahead("auth_token");
    EXPECT_EQ(shown(f.credentials.read("auth_token")), "error: 자격 증명 읽기 실패: no keyring");
    EXPECT_EQ(f.keyring->reads(), 1);
    // The store is empty, so the next read gives "(none)" only if the failure was not kept for
    // later reads.
    f.keyring->fail_with(std::nullopt);
    EXPECT_EQ(shown(f.credentials.read("auth_token")), "(none)");
    EXPECT_EQ(f.keyring->reads(), 2);
}

TEST(PrefetchedCredentials, WithoutALookupAheadEveryCallReachesTheStore) {
    Fixture f;
    EXPECT_EQ(shown(f.credentials.read("auth_token")), "(none)");
    ASSERT_TRUE(f.credentials.store("auth_token", "token"));
    EXPECT_EQ(shown(f.credentials.read("auth_token")), "token");
    ASSERT_TRUE(f.credentials.remove("auth_token"));
    EXPECT_EQ(shown(f.credentials.read("auth_token")), "(none)");
    // One for each read call above; store and remove are not counted.
    EXPECT_EQ(f.keyring->reads(), 3);
}

} // namespace
} // namespace ulvo
