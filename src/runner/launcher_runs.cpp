// Launcher runs. The script is looked up afresh on every call and always runs in "..".
#include "runner/launcher_runs.hpp"

#include "common/process.hpp"
#include "common/text_format.hpp"
#include "common/utf8.hpp"
#include "runner/child_environment.hpp"
#include "runner/child_run.hpp"
#include "runner/line_reader.hpp"
#include "runner/places.hpp"
#include "workspace/config.hpp"

namespace ulvo::runner {

// Runs the launcher script through sh in the parent directory, in two ways. The stream run
// collects the child's output piece by piece and hands it back whole, while the patch run waits
// for a finished, decoded result and splits it into lines. Both first ask find_launcher for the
// script and stop with its error when there is none.
Result<std::string> execute_claude_stream(const AppHandle& app, std::string query,
                                          std::string model) {
    const workspace::UlvoConfig config = workspace::load_config(app);
    const auto launcher = find_launcher();
    if (!launcher) return Error{launcher.error()};
    auto child = start_streamed(
        {"sh",
         {launcher->string(), "stream", std::move(query), "--engine", std::move(model)},
         stream_environment(config),
         std::filesystem::path(".."),
         std::nullopt});
    if (!child) return Error{fill("Claude 스트리밍 시작 실패: {}", child.error())};

    std::string output;
    // Returning true after each piece keeps the reading going; no callback is given for the second
    // output.
    const auto read = read_outputs(*child, {65536,
                                            [&](std::string_view bytes) {
                                                output.append(bytes);
                                                return true;
                                            },
                                            nullptr});
    if (!read) return Error{fill("스트리밍 읽기 실패: {}", read.error())};
    // Checked on the whole output rather than per piece, because a read may end in the middle of a
    // multi-byte character.
    if (!is_valid_utf8(output)) return Error{fill("스트리밍 읽기 실패: {}", k_invalid_utf8)};

    // Only a failure to wait is an error here; the exit status itself is not looked at.
    const auto exit = child->wait();
    if (!exit) return Error{fill("프로세스 대기 실패: {}", exit.error())};
    return output;
}

Result<std::vector<std::string>> apply_patch(std::string response_text) {
    const auto launcher = find_launcher();
    if (!launcher) return Error{launcher.error()};
    const auto run = run_decoded({"sh",
                                  {launcher->string(), "patch", std::move(response_text)},
                                  {{"ULVO_AUTO_CREATE", "true"}},
                                  std::filesystem::path(".."),
                                  std::nullopt});
    if (!run) return Error{fill("ULVO 패치 실행 오류: {}", run.error())};
    // Both outputs go into the message, standard output first, so what the script printed before
    // failing is kept.
    if (!run->exit.success()) return Error{"패치 적용 실패:\n" + run->out + "\n" + run->err};
    return output_lines(run->out);
}

} // namespace ulvo::runner
