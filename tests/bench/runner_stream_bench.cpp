// Streaming throughput of execute_ulvo_command: a stand-in query prints 100,000 answer lines
// and 1,000 marker lines into a counting window; beside it, a plain loop reads the same child's
// output. Prints lines per second of both and their ratio (the run's share of the plain speed),
// and the processor time this process itself spends per line, apart from the child's: a cost
// per line in the application shows there even when the child's pace hides it in the wall time.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "common/process.hpp"
#include "runner/child_environment.hpp"
#include "runner/engine_runs.hpp"
#include "runner/places.hpp"
#include "support/standin_platform.hpp"
#include "support/temp_dir.hpp"
#include "workspace/config.hpp"

namespace {

using namespace ulvo;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int k_answer_lines = 100000;
constexpr int k_marker_lines = 1000;
// An odd number gives the median a true middle element: 7 / 2 is index 3, the fourth of seven
// sorted values.
constexpr int k_rounds = 7;

class CountingWindow final : public Window {
  public:
    void emit(std::string_view event, const Json&) override {
        // Any event with another name counts as a marker, so an unexpected extra event makes the
        // marker total wrong and fails the round.
        if (event == "streaming-content")
            ++content;
        else
            ++markers;
    }
    std::string label() const override { return "main"; }
    // Atomic, so the counts stay right whichever thread emits.
    std::atomic<long> content{0};
    std::atomic<long> markers{0};
};

class NoDialogs final : public Dialogs {
  public:
    Result<std::optional<std::string>> choose_path(const FileDialogRequest&) override {
        return std::optional<std::string>{};
    }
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
    explicit BenchApp(fs::path dir) : m_dir(std::move(dir)) {}
    std::optional<fs::path> config_dir() const override { return m_dir; }
    Dialogs& dialogs() override { return m_dialogs; }
    Credentials& credentials() override { return m_credentials; }

  private:
    fs::path m_dir;
    NoDialogs m_dialogs;
    NoCredentials m_credentials;
};

// User plus system seconds of this process (every thread) or of its waited-for children.
double cpu_seconds(int who) {
    rusage usage{};
    ::getrusage(who, &usage);
    const auto seconds = [](const timeval& t) {
        // Both parts are joined into fractional seconds: 2 s and 500000 us give 2.5.
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Takes a copy, so sorting leaves the caller's vector in round order. The vector must not be
// empty; for an even count the upper of the two middle values is returned.
double median_of(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The same child as the command starts, read by a bare loop that only counts line feeds.
long plain_read(const fs::path& root, const workspace::UlvoConfig& config) {
    auto child =
        start_streamed({"python3",
                        {runner::entry_script(root).string(), "query", "bench", "--engine", "b"},
                        runner::query_environment(config),
                        std::nullopt,
                        std::nullopt});
    // -1 can never equal the expected total, so a child that fails to start is reported by main
    // like a miscount.
    if (!child) return -1;
    long lines = 0;
    char buffer[8192];
    for (;;) {
        const auto n = read_some(child->out().get(), buffer, sizeof buffer);
        // A read error and the end of the output both end the loop; an error halfway shows up as a
        // count that is too low.
        if (!n || *n == 0) break;
        // Counting feeds needs no joining of chunks: a line split over two reads is counted once,
        // in the chunk that holds its feed. A last line without a feed would not be counted.
        lines += std::count(buffer, buffer + *n, '\n');
    }
    (void)child->wait();
    return lines;
}

} // namespace

int main() {
    const auto root = runner::build_time_platform_root();
    std::error_code ec;
    // The comparison is by file identity, so a different spelling of the same directory passes.
    // With the error code given, a path that does not exist yields false instead of an exception
    // and ends in the message below.
    if (!root || !fs::equivalent(*root, ULVO_STANDIN_PLATFORM, ec)) {
        std::fprintf(stderr, "the build-time platform root is not the stand-in; configure with the "
                             "default ULVO_APP_SOURCE_DIR\n");
        return 1;
    }
    test::TempDir dir;
    fs::create_directories(dir / "home");
    test::StandinPlatform platform(dir / "home");
    ::setenv("PATH", platform.path_value().c_str(), 1);
    ::setenv("HOME", (dir / "home").c_str(), 1);
    ::setenv("PYTHONDONTWRITEBYTECODE", "1", 1);
    ::setenv("ULVO_STANDIN_TARGET", "query", 1);
    ::setenv("ULVO_STANDIN_LINES", std::to_string(k_answer_lines).c_str(), 1);
    ::setenv("ULVO_STANDIN_MARKERS", std::to_string(k_marker_lines).c_str(), 1);

    BenchApp app(dir / "config");
    const workspace::UlvoConfig config = workspace::load_config(app);
    // 100000 + 1000 = 101000, the number of line feeds plain_read must find and the divisor of
    // every per-line figure.
    constexpr long total_lines = k_answer_lines + k_marker_lines;

    // The run writes one diagnostic per line; they go to /dev/null, as a window-less app's would.
    const int saved_stderr = ::dup(STDERR_FILENO);
    // Opened once and used for each round; the saved descriptor puts the real stderr back after
    // each command run, so the failure message after the loop is still seen.
    const int null_fd = ::open("/dev/null", O_WRONLY);
    std::vector<double> plain_times, command_times;
    std::vector<double> plain_own_cpu, command_own_cpu, command_child_cpu;
    bool all_counted = true;
    for (int round = 0; round < k_rounds; ++round) {
        double own = cpu_seconds(RUSAGE_SELF);
        auto start = Clock::now();
        // Once a round has failed, the && skips plain_read in the later rounds and their plain
        // times mean nothing; that does no harm, since no figures are printed then.
        all_counted = all_counted && plain_read(*root, config) == total_lines;
        plain_times.push_back(seconds_since(start));
        plain_own_cpu.push_back(cpu_seconds(RUSAGE_SELF) - own);

        // New for each round, because the counters are compared with the totals of a single run.
        CountingWindow window;
        ::dup2(null_fd, STDERR_FILENO);
        // Read after stderr has been redirected, so the switch itself is not charged to the
        // command.
        own = cpu_seconds(RUSAGE_SELF);
        // RUSAGE_CHILDREN is a running total over children already waited for. Earlier children
        // are part of this baseline and drop out of the difference.
        const double child = cpu_seconds(RUSAGE_CHILDREN);
        start = Clock::now();
        const auto answer = runner::execute_ulvo_command(app, window, "bench", "b");
        command_times.push_back(seconds_since(start));
        command_own_cpu.push_back(cpu_seconds(RUSAGE_SELF) - own);
        command_child_cpu.push_back(cpu_seconds(RUSAGE_CHILDREN) - child);
        ::dup2(saved_stderr, STDERR_FILENO);
        // The answer is tested first, so a run that returned an error fails the round whatever the
        // window counted.
        all_counted = all_counted && answer && window.content == k_answer_lines &&
                      window.markers == k_marker_lines;
    }
    ::close(null_fd);
    if (!all_counted) {
        std::fprintf(stderr, "a run did not deliver every line\n");
        return 1;
    }

    std::sort(plain_times.begin(), plain_times.end());
    std::sort(command_times.begin(), command_times.end());
    const double plain = plain_times[k_rounds / 2];
    const double command = command_times[k_rounds / 2];
    std::printf(
        "execute_ulvo_command streaming: %d answer lines + %d marker lines, median of %d rounds\n",
        k_answer_lines, k_marker_lines, k_rounds);
    std::printf("  plain read loop         %8.1f ms  %12.0f lines/s\n", plain * 1000,
                total_lines / plain);
    std::printf("  execute_ulvo_command    %8.1f ms  %12.0f lines/s\n", command * 1000,
                total_lines / command);
    // Both runs carry the same number of lines, so the ratio of speeds is the inverse ratio of
    // times: 40 ms plain against 80 ms for the command gives 0.50.
    std::printf("  ratio (command / plain) %8.2f  (target at least 0.5)\n", plain / command);
    const auto per_line_us = [&](const std::vector<double>& seconds) {
        // Seconds per run become microseconds per line: 0.101 s over 101000 lines is 1 us.
        return median_of(seconds) / total_lines * 1e6;
    };
    std::printf("processor time per line (user + system, median of %d rounds):\n", k_rounds);
    std::printf("  application, plain read loop      %8.3f us\n", per_line_us(plain_own_cpu));
    std::printf("  application, execute_ulvo_command %8.3f us  (%.1f ms in all)\n",
                per_line_us(command_own_cpu), median_of(command_own_cpu) * 1000);
    // Taken from the command runs only; the plain loop's child is not measured separately.
    std::printf("  child (stand-in platform)         %8.3f us\n", per_line_us(command_child_cpu));
    return 0;
}
