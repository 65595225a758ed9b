// Latency of load_config through the dispatcher while 0, 8 and 32 other tasks are blocked
// (open file dialogs that nobody answers). Prints the median and the 99th percentile.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <future>
#include <memory>
#include <vector>

#include "bridge/dispatch.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace ulvo;
using Clock = std::chrono::steady_clock;

// Each round builds its own BenchApp, sends the blocking calls through start(), which leaves them
// waiting in HeldDialogs, and then times load_config calls strictly one after another, from
// dispatch until the reply fulfils the future. The window and credentials are stubs that return at
// once, so they add next to nothing to the figures. The held futures can only be collected after
// release(); the other way round main would wait on them forever.
class HeldDialogs final : public Dialogs {
  public:
    Result<std::optional<std::string>> choose_path(const FileDialogRequest&) override {
        std::unique_lock lock(m_mutex);
        // The predicate also covers a dialog that starts after release(): it finds m_released set
        // and returns without sleeping. Nothing resets the flag, so one instance can block callers
        // for a single round only.
        m_wake.wait(lock, [this] { return m_released; });
        return std::optional<std::string>{};
    }
    void release() {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_wake.notify_all();
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_released = false;
};

class NoCredentials final : public Credentials {
  public:
    Result<void> store(std::string_view, std::string_view) override { return {}; }
    Result<std::optional<std::string>> read(std::string_view) override {
        return std::optional<std::string>{};
    }
    Result<void> remove(std::string_view) override { return {}; }
};

class BenchApp final : public AppHandle {
  public:
    explicit BenchApp(std::filesystem::path dir) : m_dir(std::move(dir)) {}
    std::optional<std::filesystem::path> config_dir() const override { return m_dir; }
    Dialogs& dialogs() override { return held; }
    Credentials& credentials() override { return m_credentials; }
    HeldDialogs held;

  private:
    std::filesystem::path m_dir;
    NoCredentials m_credentials;
};

class NullWindow final : public Window {
  public:
    void emit(std::string_view, const Json&) override {}
    std::string label() const override { return "main"; }
};

std::future<Result<bridge::Answer>> start(const char* name, const std::shared_ptr<AppHandle>& app) {
    // Shared with the reply, because start() returns while the command may still be running and
    // the promise has to live until the answer is set.
    auto promise = std::make_shared<std::promise<Result<bridge::Answer>>>();
    auto future = promise->get_future();
    bridge::dispatch_command({name, Json::object(), app, std::make_shared<NullWindow>(),
                              bridge::Reply([promise](Result<bridge::Answer> outcome) {
                                  promise->set_value(std::move(outcome));
                              })});
    return future;
}

} // namespace

int main() {
    test::TempDir dir;
    constexpr int k_calls = 2000;
    std::printf("load_config round trips through dispatch_command (%d calls each)\n", k_calls);
    for (int blocked : {0, 8, 32}) {
        auto app = std::make_shared<BenchApp>(dir / ("config-" + std::to_string(blocked)));
        std::vector<std::future<Result<bridge::Answer>>> held;
        for (int i = 0; i < blocked; ++i)
            held.push_back(start("open_file_dialog", app));
        std::vector<double> micros;
        micros.reserve(k_calls);
        for (int i = 0; i < k_calls; ++i) {
            // The timed span includes making the promise and the window as well as the wake-up of
            // this thread.
            const auto begin = Clock::now();
            (void)start("load_config", app).get();
            micros.push_back(
                std::chrono::duration<double, std::micro>(Clock::now() - begin).count());
        }
        std::sort(micros.begin(), micros.end());
        // With 2000 sorted samples the median is index 1000 and the 99th percentile index 1980,
        // which leaves 19 larger samples above it.
        std::printf("  %2d blocked tasks: median %7.1f us, p99 %7.1f us, max %8.1f us\n", blocked,
                    micros[micros.size() / 2], micros[micros.size() * 99 / 100], micros.back());
        app->held.release();
        for (auto& f : held)
            (void)f.get();
    }
    return 0;
}
