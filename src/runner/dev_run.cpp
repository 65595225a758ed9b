// The developer run: two reader threads forward the child's output in chunks as they arrive
// (partial lines too) while the command's thread waits for the child.
#include <mutex>
#include <system_error>
#include <thread>

#include "common/diagnostics.hpp"
#include "common/process.hpp"
#include "common/text_format.hpp"
#include "common/utf8.hpp"
#include "runner/child_environment.hpp"
#include "runner/engine_runs.hpp"
#include "runner/events.hpp"
#include "runner/line_reader.hpp"
#include "runner/places.hpp"
#include "workspace/config.hpp"

namespace ulvo::runner {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t k_chunk_size = 4096;

// Text shared by a reader and the command; the lock is held only to append or copy.
class SharedText {
  public:
    void append(std::string_view text) {
        std::lock_guard lock(m_mutex);
        m_text.append(text);
    }
    std::string copy() const {
        std::lock_guard lock(m_mutex);
        return m_text;
    }

  private:
    mutable std::mutex m_mutex;
    std::string m_text;
};

// Reads to the end of the stream (a read error ends it too). Each chunk is decoded on its
// own, so a character cut by a chunk boundary arrives as replacement characters.
void read_chunks(const UniqueFd& fd, SharedText& sink, Window* window) {
    char chunk[k_chunk_size];
    for (;;) {
        const auto n = read_some(fd.get(), chunk, sizeof chunk);
        if (!n || *n == 0) return;
        const std::string decoded = decode_utf8_lossy(std::string_view(chunk, *n));
        if (window != nullptr) {
            for (const std::string_view line : chunk_lines(decoded))
                (void)emit_event(*window, "dev-streaming", Json(std::string(line)));
        }
        sink.append(decoded);
    }
}

std::optional<fs::path> dev_working_directory(const std::string& project_path) {
    if (project_path.empty()) return std::nullopt;
    std::error_code ec;
    fs::path canonical = fs::canonical(project_path, ec);
    if (ec) return std::nullopt;
    return canonical;
}

} // namespace

Result<std::string> execute_dev_command(const AppHandle& app, Window& window, std::string prompt,
                                        std::string engine, bool auto_approve,
                                        std::string project_path) {
    const workspace::UlvoConfig config = workspace::load_config(app);
    const auto root = build_time_platform_root();
    if (!root) return Error{root.error()};

    write_diagnostic(fill("[DEV_COMMAND] 시작: engine={}, auto_approve={}", engine,
                          auto_approve ? "true" : "false"));
    auto working_directory = dev_working_directory(project_path);
    std::vector<std::string> args{entry_script(*root).string(), "dev", std::move(prompt),
                                  "--engine", std::move(engine)};
    if (auto_approve) args.emplace_back("--auto-approve");
    if (!project_path.empty()) {
        args.emplace_back("--output-dir");
        args.push_back(std::move(project_path));
    }

    auto child = start_streamed({"python3", std::move(args), dev_environment(config),
                                 std::move(working_directory), std::nullopt});
    if (!child) return Error{fill("Dev 실행 실패: {}", child.error())};

    SharedText output;
    SharedText errors;
    UniqueFd out = std::move(child->out());
    UniqueFd err = std::move(child->err());
    std::thread output_reader;
    try {
        output_reader = std::thread([&] { read_chunks(out, output, &window); });
    } catch (const std::system_error& failure) {
        // The child is already running: dropping its pipes and the child handle ends our part.
        return Error{fill("Dev 실행 실패: {}", failure.what())};
    }
    std::thread error_reader;
    try {
        error_reader = std::thread([&] { read_chunks(err, errors, nullptr); });
    } catch (const std::system_error&) {
        // No second thread: this one drains the error output before it waits.
        read_chunks(err, errors, nullptr);
    }

    const auto exit = child->wait();
    // The readers end when the child's pipes close; they are joined even when waiting failed,
    // since they hold the calling window.
    output_reader.join();
    if (error_reader.joinable()) error_reader.join();
    if (!exit) return Error{fill("프로세스 대기 실패: {}", exit.error())};

    const std::string output_text = output.copy();
    const std::string error_text = errors.copy();
    write_diagnostic(fill("[DEV_COMMAND] 종료: success={}", exit->success() ? "true" : "false"));
    if (exit->success()) return std::string(trim_unicode_whitespace(output_text));
    return Error{"Dev 오류\n\n" + output_text + error_text};
}

} // namespace ulvo::runner
