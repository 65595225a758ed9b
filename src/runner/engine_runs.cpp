// The query and chat runs: the child's output is read line by line on the command's thread
// while its error output is drained beside it, so neither pipe can fill up and stall it.
#include "runner/engine_runs.hpp"

#include <functional>
#include <vector>

#include "common/diagnostics.hpp"
#include "common/process.hpp"
#include "common/text_format.hpp"
#include "common/utf8.hpp"
#include "runner/child_environment.hpp"
#include "runner/events.hpp"
#include "runner/line_reader.hpp"
#include "runner/places.hpp"
#include "runner/token_markers.hpp"
#include "workspace/config.hpp"

namespace ulvo::runner {
namespace {

constexpr std::size_t k_line_buffer = 8192;

// Reads the output's lines and the error output beside it. The lines of each read reach
// `on_lines` together, so a run can write their diagnostics at once. The value is the error
// output when all of it is UTF-8, else the empty text; the error is the line failure.
Result<std::string>
read_lines(StreamedChild& child,
           const std::function<void(const std::vector<std::string>&)>& on_lines) {
    LineReader reader;
    std::vector<std::string> lines;
    const auto keep = [&](std::string_view line) { lines.emplace_back(line); };
    // Lines before one that fails are still handed over.
    const auto hand_over = [&](bool more) {
        if (!lines.empty()) on_lines(lines);
        lines.clear();
        return more;
    };
    std::string errors;
    auto read = read_outputs(
        child,
        {k_line_buffer, [&](std::string_view bytes) { return hand_over(reader.feed(bytes, keep)); },
         [&](std::string_view bytes) { errors.append(bytes); }});
    if (!read) return Error{fill("라인 읽기 실패: {}", read.error())};
    if (reader.failed() || !hand_over(reader.finish(keep)))
        return Error{fill("라인 읽기 실패: {}", k_invalid_utf8)};
    if (!is_valid_utf8(errors)) errors.clear();
    return errors;
}

// python3 with the build-time root's entry script, the subcommand, the user's text and the
// engine; `start_failure` names a child that cannot be started.
Result<StreamedChild> start_entry_script(std::string_view subcommand, std::string text,
                                         std::string engine, EnvironmentAdditions environment,
                                         std::string_view start_failure) {
    const auto root = build_time_platform_root();
    if (!root) return Error{root.error()};
    auto child = start_streamed({"python3",
                                 {entry_script(*root).string(), std::string(subcommand),
                                  std::move(text), "--engine", std::move(engine)},
                                 std::move(environment),
                                 std::nullopt,
                                 std::nullopt});
    if (!child) return Error{fill(start_failure, child.error())};
    return child;
}

std::string exit_detail(const ProcessExit& exit) {
    return exit.exited ? std::to_string(exit.status) : fill("시그널 {}", exit.signal);
}

} // namespace

Result<std::string> execute_ulvo_command(const AppHandle& app, Window& window, std::string command,
                                         std::string engine) {
    auto child =
        start_entry_script("query", std::move(command), std::move(engine),
                           query_environment(workspace::load_config(app)), "ULVO 실행 실패: {}");
    if (!child) return Error{child.error()};

    std::string answer;
    std::string diagnostics;
    const auto errors = read_lines(*child, [&](const std::vector<std::string>& lines) {
        // Each line is written out before it is looked at.
        diagnostics.clear();
        for (const auto& line : lines)
            diagnostics.append("[STDOUT_LINE] ").append(line).push_back('\n');
        write_diagnostic_lines(diagnostics);
        for (const std::string& line : lines) {
            if (line.empty()) continue;
            if (is_marker_line(line)) {
                if (const auto marker = read_marker(line))
                    emit_or_report(window, marker->event, Json(marker->counts));
                continue;
            }
            answer.append(line).push_back('\n');
            emit_or_report(window, "streaming-content", Json(line));
        }
    });
    if (!errors) return Error{errors.error()};
    if (!errors->empty()) write_diagnostic(fill("[STDERR] {}", *errors));

    const auto exit = child->wait();
    if (!exit) return Error{fill("프로세스 대기 실패: {}", exit.error())};
    if (exit->success()) return std::string(trim_unicode_whitespace(answer));
    if (!errors->empty()) return Error{fill("AI 엔진 오류: {}", trim_unicode_whitespace(*errors))};
    return Error{fill("AI 엔진 오류 (코드: {})", exit_detail(*exit))};
}

Result<std::string> execute_chat_command(const AppHandle& app, Window& window, std::string prompt,
                                         std::string engine) {
    auto child =
        start_entry_script("chat", std::move(prompt), std::move(engine),
                           chat_environment(workspace::load_config(app)), "Chat 실행 실패: {}");
    if (!child) return Error{child.error()};

    std::string answer;
    const auto errors = read_lines(*child, [&](const std::vector<std::string>& lines) {
        for (const std::string& line : lines) {
            if (line.empty()) continue;
            answer.append(line).push_back('\n');
            emit_or_report(window, "chat-streaming", Json(line));
        }
    });
    if (!errors) return Error{errors.error()};

    const auto exit = child->wait();
    if (!exit) return Error{fill("프로세스 대기 실패: {}", exit.error())};
    if (exit->success()) return std::string(trim_unicode_whitespace(answer));
    return Error{fill("Chat 오류: {}", trim_unicode_whitespace(*errors))};
}

} // namespace ulvo::runner
