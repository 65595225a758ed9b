// Security commands: the scan and the patch script run in the platform root; the report is
// only read; the single-file scan goes through the entry script's function.
#include "runner/security_scan.hpp"

#include "common/files.hpp"
#include "common/text_format.hpp"
#include "runner/child_run.hpp"
#include "runner/inline_program.hpp"
#include "runner/places.hpp"

namespace ulvo::runner {
namespace {

ProcessRequest scan_request(const std::string& root) {
    return {"python3.12",
            {"-m", "src.cli", "security", "scan", "--no-patch"},
            {},
            std::filesystem::path(root),
            std::nullopt};
}

// The last line of a text split at line feeds; a final line feed starts no further line and
// a carriage return ending a line is dropped.
std::string last_line(std::string_view text) {
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    const std::size_t start = text.rfind('\n');
    std::string_view line = start == std::string_view::npos ? text : text.substr(start + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return std::string(line);
}

} // namespace

Result<std::string> run_security_scan(const AppHandle&) {
    const auto run = run_decoded(scan_request(platform_root()));
    if (!run) return Error{fill("스캔 실행 오류: {}", run.error())};
    std::string out = trimmed(run->out);
    // A scan that fails but still prints its summary is answered with that summary.
    if (run->exit.success() || !out.empty()) return out;
    return Error{fill("스캔 실패: {}", last_line(run->err))};
}

Result<std::string> apply_security_patches(std::vector<std::string> patchTypes) {
    const std::string root = platform_root();
    std::string joined;
    for (std::size_t i = 0; i < patchTypes.size(); ++i) {
        if (i > 0) joined += ',';
        joined += patchTypes[i];
    }
    const auto run = run_decoded({"python3.12",
                                  {fill("{}/scripts/auto_patch.py", root), "--types", joined},
                                  {},
                                  std::filesystem::path(root),
                                  std::nullopt});
    if (!run) return Error{fill("패치 오류: {}", run.error())};
    std::string out = trimmed(run->out);
    if (out.empty() && !run->exit.success()) return Error{fill("패치 실패: {}", run->err)};
    // Scan once more so that the report shows the patched state; its outcome is not ours.
    (void)run_collected(scan_request(root));
    return out;
}

Result<std::string> load_security_report(const AppHandle&) {
    const std::string path = fill("{}/security_reports/latest_report.json", platform_root());
    auto text = read_text_file(path);
    if (!text) return Error{fill("리포트 파일 읽기 실패 ({}): {}", path, text.error())};
    return text;
}

Result<Json> perform_security_scan(const AppHandle&, std::string filepath) {
    if (auto root = build_time_platform_root(); !root) return Error{std::move(root).error()};
    const std::string program =
        entry_function_program("perform_security_scan", "pss", {filepath}, false);
    const auto run = run_decoded({"python3", {"-c", program}, {}, std::nullopt, std::nullopt});
    if (!run) return Error{fill("보안 스캔 실패: {}", run.error())};
    if (!run->exit.success()) return Error{fill("보안 스캔 오류: {}", run->out)};
    Json answer = Json::object();
    answer["status"] = "completed";
    answer["filepath"] = filepath;
    answer["vulnerabilities"] = trimmed(run->out);
    return answer;
}

} // namespace ulvo::runner
