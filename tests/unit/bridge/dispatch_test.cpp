// Dispatch: lookup, inline versus task, one answer per call, faults, and starvation.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "bridge/command_table.hpp"
#include "bridge/task_pool.hpp"
#include "support/calls.hpp"
#include "support/temp_dir.hpp"

namespace ulvo::bridge {
namespace {

using test::Answer;
using test::PendingCall;

// Drives commands through the bridge the way a page call does and checks where, when and with what
// text each is answered. Calls share one fake app whose config directory lies in a temporary
// directory, and outcomes are mostly compared as "ok:" plus JSON or "err:" plus a message. The
// later tests take the layers apart: the worker pool with its bound and failed starts, and the
// reply object that answers once. The last two join them again, with dialogs held open on workers
// and with many calls in flight.
class Dispatch : public testing::Test {
  protected:
    test::TempDir dir;
    // Initialised from `dir`, so `dir` has to stay declared above it: members are built in
    // declaration order.
    std::shared_ptr<test::FakeApp> app = std::make_shared<test::FakeApp>(dir / "config");
    // The tests look for `.ulvo` below `dir`, so HOME has to point there before a handler runs.
    // The 1 replaces a HOME that is already set.
    void SetUp() override { ::setenv("HOME", dir.path().c_str(), 1); }
};

TEST_F(Dispatch, UnknownNamesAreAnsweredBeforeReturningWithTheNameAsGiven) {
    // Near misses of real names: other case, a trailing space, nothing at all, no underscore, a
    // hyphen. Lookup neither trims nor folds case.
    for (const char* name : {"Load_config", "get_projects ", "", "loadConfig", "load-config"}) {
        PendingCall pending(name, Json::object(), app);
        // Waiting zero milliseconds only polls, so the answer must already be there once the
        // constructor has returned.
        ASSERT_TRUE(pending.answered_within(std::chrono::milliseconds(0))) << name;
        // The name is echoed untouched; the empty one leaves two spaces, "command  not found".
        EXPECT_EQ(pending.get().text(), "err:command " + std::string(name) + " not found");
    }
}

TEST_F(Dispatch, InlineCommandsAnswerOnTheCallingThreadBeforeReturning) {
    // The command has no keys, so a string in place of the argument object is not an error.
    PendingCall pending("get_security_info", Json("not even an object"), app);
    ASSERT_TRUE(pending.answered_within(std::chrono::milliseconds(0)));
    const Answer answer = pending.get();
    EXPECT_EQ(answer.thread, std::this_thread::get_id());
    EXPECT_EQ(answer.text(),
              R"(ok:{"total_events":0,"last_audit":"","threat_level":"LOW","logs":[]})");
}

TEST_F(Dispatch, TaskCommandsAnswerFromAWorker) {
    const Answer loaded = test::call("load_config", Json::object(), app);
    ASSERT_TRUE(loaded.outcome) << loaded.text();
    EXPECT_NE(loaded.thread, std::this_thread::get_id());
    EXPECT_EQ((*loaded.outcome)["modelType"], "ULVO-Brenvik");
    // Counts the top-level members of the config object, so adding or removing one there means
    // changing this number too.
    EXPECT_EQ(loaded.outcome->size(), 23u);

    // An argument failure of a task command is answered from its task, too.
    const Answer failed = test::call("save_config", Json{{"config", "x"}}, app);
    EXPECT_NE(failed.thread, std::this_thread::get_id());
    EXPECT_EQ(failed.text(), "err:invalid args `config` for command `save_config`: invalid type: "
                             "string \"x\", expected struct UlvoConfig");
}

TEST_F(Dispatch, CommandsWithoutKeysIgnoreTheArgumentObject) {
    // With no keys to decode, null, an array and an object with a stray member all lead to the
    // same success.
    for (const Json& args : {Json(nullptr), Json::array({1, 2}), Json{{"unrelated", true}}}) {
        const Answer answer = test::call("get_projects", args, app);
        ASSERT_TRUE(answer.outcome) << answer.text();
        EXPECT_EQ(answer.outcome->size(), 2u) << "the two built-in projects";
    }
}

TEST_F(Dispatch, FirstFailingKeyDecidesAndTheHandlerDoesNotRun) {
    EXPECT_EQ(test::call("delete_chat_record", Json::object(), app).text(),
              "err:invalid args `id` for command `delete_chat_record`: command delete_chat_record "
              "missing required key id");
    // `name` decodes, then `serviceType` fails because the caller sent `service_type`: keys match
    // by exact spelling, and the text names the key that failed, not the one supplied.
    EXPECT_EQ(test::call("add_connector", Json{{"name", "n"}, {"service_type", "s"}}, app).text(),
              "err:invalid args `serviceType` for command `add_connector`: command add_connector "
              "missing required key serviceType");
    // A missing file is the evidence that the handler did not run; the error text alone could not
    // show that.
    EXPECT_FALSE(std::filesystem::exists(dir / ".ulvo" / "ecosystem" / "connectors.json"));
    EXPECT_EQ(test::call("add_project", Json{{"name", 1}}, app).text(),
              "err:invalid args `name` for command `add_project`: invalid type: integer `1`, "
              "expected a string");
    EXPECT_EQ(test::call("save_chat", Json{{"item", 5}}, app).text(),
              "err:invalid args `item` for command `save_chat`: invalid type: integer `5`, "
              "expected struct ChatHistoryItem");
    EXPECT_FALSE(std::filesystem::exists(dir / "config" / "ulvo_history.json"));
}

TEST_F(Dispatch, SuccessWithoutValueIsNull) {
    EXPECT_EQ(test::call("delete_chat_record", Json{{"id", "x"}}, app).text(), "ok:null");
}

// Throws on every call despite its Result type, so the answer can come only from the guard around
// the handler.
Result<std::string> explode(std::string what) { throw std::runtime_error(what); }

TEST_F(Dispatch, AFaultInsideAHandlerIsAnsweredAsAnError) {
    // These rows are not in the command table, which is why they go to dispatch_row directly.
    // Static storage keeps them alive however late a worker finishes with them.
    static constexpr CommandRow task_row = row<explode>("explode", task, "what");
    static constexpr CommandRow inline_row = row<explode>("explode_inline", inline_call, "what");
    for (const CommandRow* r : {&task_row, &inline_row}) {
        std::promise<Answer> promise;
        dispatch_row(*r, test::make_call(std::string(r->name), Json{{"what", "boom"}}, app,
                                         std::make_shared<test::RecordingWindow>(), promise));
        // The inline row has answered by now. Taking the future afterwards still works, because
        // the promise keeps the value until it is asked for.
        auto future = promise.get_future();
        ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        EXPECT_EQ(future.get().text(), "err:command " + std::string(r->name) + " failed: boom");
    }
}

TEST_F(Dispatch, ArgumentsNestedTooDeepNeverReachAHandler) {
    // Built level by level and only ever moved: a copy would itself recurse that deep.
    const auto wrapped = [](int levels) {
        // Gives `levels` arrays around one empty object, so levels + 1 deep; placed under a key of
        // the arguments object it makes levels + 2.
        Json value = Json::object();
        for (int i = 0; i < levels; ++i)
            value = Json::array({std::move(value)});
        return value;
    };
    const auto args = [](const char* key, Json value, Json base) {
        base[key] = std::move(value);
        return base;
    };
    const std::string refusal = "err:JSON input nests deeper than 127 levels of arrays and objects";
    // An inline command and a task command: both refused before anything runs.
    EXPECT_EQ(test::call("save_chat", args("item", wrapped(100000), Json::object()), app).text(),
              refusal);
    EXPECT_EQ(
        test::call("install_app", args("config", wrapped(100000), {{"appId", "app_n8n"}}), app)
            .text(),
        refusal);
    // One level too many: the arguments object, 126 arrays and the innermost object make 128.
    // Together with the accepted 125 below, this pins the limit exactly.
    EXPECT_EQ(
        test::call("install_app", args("config", wrapped(126), {{"appId", "app_n8n"}}), app).text(),
        refusal);
    EXPECT_FALSE(std::filesystem::exists(dir / ".ulvo" / "ecosystem" / "installed_apps.json"));

    // The arguments object, 125 arrays and the innermost object: 127 levels.
    const Answer installed =
        test::call("install_app", args("config", wrapped(125), {{"appId", "app_n8n"}}), app);
    EXPECT_TRUE(installed.outcome) << installed.text();
}

TEST(TaskPool, RunsABurstBeyondItsBoundWithNoMoreWorkersThanTheBound) {
    // Everything down to `released` is shared with the jobs by reference and guarded by this
    // mutex. It is declared outside the pool's block so that it outlives the workers.
    std::mutex mutex;
    std::condition_variable changed;
    int running = 0;
    int most_at_once = 0;
    int done = 0;
    bool released = false;
    {
        TaskPool pool(4);
        for (int i = 0; i < 500; ++i) {
            // Submitting must not wait for a free worker: the first four jobs block until this
            // same thread releases them, after all 500 are in.
            EXPECT_TRUE(pool.submit([&] {
                std::unique_lock lock(mutex);
                most_at_once = std::max(most_at_once, ++running);
                changed.notify_all();
                // Waiting gives the mutex up, so other jobs can enter and be counted. Without this
                // gate short jobs could finish before the next began, and the peak would depend on
                // timing.
                changed.wait(lock, [&] { return released; });
                --running;
                ++done;
            }));
        }
        {
            std::unique_lock lock(mutex);
            EXPECT_TRUE(
                changed.wait_for(lock, std::chrono::seconds(30), [&] { return running == 4; }));
        }
        EXPECT_EQ(pool.worker_count(), 4u);
        {
            std::lock_guard lock(mutex);
            // Set under the mutex, so a job that has just found it false cannot go to sleep after
            // the notification and miss it.
            released = true;
            changed.notify_all();
        }
    } // the pool's end waits for every queued job
    EXPECT_EQ(done, 500);
    EXPECT_EQ(most_at_once, 4);
}

TEST(TaskPool, AWorkerThatCannotBeStartedIsAnErrorAndTheJobDoesNotRun) {
    // Two starts succeed and the third fails: the counter is read as 2, 1 and then 0 before each
    // decrement.
    std::atomic<int> starts_left{2};
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> ran{0};
    const auto blocked = [&] {
        released.wait();
        ++ran;
    };
    {
        // The second argument stands in for starting a thread; returning false reports that none
        // could be started. The bound of 8 is never reached, so it cannot be what refuses the
        // third job.
        TaskPool pool(8, [&](std::function<void()> work) {
            if (starts_left-- <= 0) return false;
            // Nobody joins a detached thread, so only the pool's end keeps these from outliving
            // the locals they use.
            std::thread(std::move(work)).detach();
            return true;
        });
        // Expectations only until the release: a failed assertion here would leave the
        // workers blocked and the pool's end waiting for ever.
        EXPECT_TRUE(pool.submit(blocked));
        EXPECT_TRUE(pool.submit(blocked));
        // Both workers are blocked, so this job needs a third. Adding 100 makes a stray run
        // obvious: 102 instead of 2.
        const auto refused = pool.submit([&] { ran += 100; });
        EXPECT_FALSE(refused);
        EXPECT_EQ(refused.error(), "Resource temporarily unavailable (os error 11)");
        EXPECT_EQ(pool.worker_count(), 2u);
        release.set_value();
    } // the pool's end waits for its workers
    EXPECT_EQ(ran.load(), 2) << "the refused job never ran";
}

TEST(Reply, AnswersOnceAndAnswersItselfWhenDropped) {
    std::vector<std::string> answers;
    {
        // Qualified because plain `Answer` means test::Answer in this file.
        Reply reply([&](Result<bridge::Answer> outcome) {
            answers.push_back(outcome ? outcome->compact_text() : outcome.error());
        });
        reply.resolve(1);
        reply.reject("second answer is ignored");
    }
    {
        Reply dropped([&](Result<bridge::Answer> outcome) {
            answers.push_back(outcome ? outcome->compact_text() : outcome.error());
        });
    }
    // The first reply adds a single entry although it was resolved, rejected and then destroyed;
    // the second adds its entry on destruction alone.
    EXPECT_EQ(answers, (std::vector<std::string>{"1", "the command ended without an answer"}));
}

// Dialogs that stay open until the test lets them go.
class BlockingDialogs final : public Dialogs {
  public:
    // Holds the calling worker until release(). `m_open` is never lowered, so it counts dialogs
    // opened so far; the release also sticks, and later dialogs return at once.
    Result<std::optional<std::string>> choose_path(const FileDialogRequest&) override {
        std::unique_lock lock(m_mutex);
        ++m_open;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_released; });
        return std::optional<std::string>{"/chosen"};
    }
    // False means that fewer than `count` dialogs opened within 30 seconds.
    bool wait_until_open(int count) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return m_open >= count; });
    }
    void release() {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_open = 0;
    bool m_released = false;
};

class BlockingApp final : public AppHandle {
  public:
    explicit BlockingApp(std::filesystem::path dir) : m_dir(std::move(dir)) {}
    std::optional<std::filesystem::path> config_dir() const override { return m_dir; }
    Dialogs& dialogs() override { return blocking; }
    Credentials& credentials() override { return m_credentials; }
    // Public so that a test can wait for the dialogs and release them, which the Dialogs interface
    // is not used for here.
    BlockingDialogs blocking;

  private:
    std::filesystem::path m_dir;
    test::MemoryCredentials m_credentials;
};

TEST_F(Dispatch, BlockedTasksDoNotStarveOtherCommands) {
    auto blocking = std::make_shared<BlockingApp>(dir / "config");
    std::vector<std::unique_ptr<PendingCall>> dialogs;
    for (int i = 0; i < 32; ++i)
        dialogs.push_back(
            std::make_unique<PendingCall>("open_file_dialog", Json::object(), blocking));
    // All 32 must be open together, each holding a task, so a smaller pool would already fail
    // here. The load that follows needs one more worker.
    ASSERT_TRUE(blocking->blocking.wait_until_open(32));

    // All 32 are still waiting for the user, and settings still load.
    const Answer loaded = test::call("load_config", Json::object(), blocking);
    EXPECT_TRUE(loaded.outcome) << loaded.text();
    // Still unanswered, so the load above did not simply get a worker that a finished dialog had
    // freed.
    for (auto& pending : dialogs)
        EXPECT_FALSE(pending->answered_within(std::chrono::milliseconds(0)));

    blocking->blocking.release();
    for (auto& pending : dialogs)
        EXPECT_EQ(pending->get().text(), R"(ok:"/chosen")");
}

TEST_F(Dispatch, ManyConcurrentCallsAreEachAnsweredExactlyOnce) {
    std::atomic<int> answers{0};
    // One promise per call. A second answer would make set_value throw and push the counter past
    // 300.
    std::vector<std::promise<Answer>> promises(300);
    // With i % 5 each name is called 60 times, mixing three task commands, an inline one and an
    // unknown one.
    const char* names[] = {"load_config", "get_skills", "get_security_info", "nope",
                           "get_available_apps"};
    for (std::size_t i = 0; i < promises.size(); ++i) {
        dispatch_command(CommandCall{
            names[i % 5], Json::object(), app, std::make_shared<test::RecordingWindow>(),
            Reply([&answers, &promises, i](Result<bridge::Answer> outcome) {
                // Counted before the promise is set, so once every future is ready the counter
                // already includes every call.
                ++answers;
                promises[i].set_value(Answer{test::value_of(outcome), {}});
            })});
    }
    for (auto& promise : promises)
        ASSERT_EQ(promise.get_future().wait_for(std::chrono::seconds(30)),
                  std::future_status::ready);
    EXPECT_EQ(answers.load(), 300);
}

} // namespace
} // namespace ulvo::bridge
