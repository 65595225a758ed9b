// Developer tools: one entry-function program each, run by python3 in the application's
// working directory.
#include "runner/dev_tools.hpp"

#include "common/text_format.hpp"
#include "runner/child_run.hpp"
#include "runner/inline_program.hpp"
#include "runner/places.hpp"
#include "workspace/config.hpp"
#include "workspace/records.hpp"

namespace ulvo::runner {
namespace {

struct Tool {
    std::string_view function;
    std::string_view alias;
    std::string_view word; // the operation word of the two error texts
};

// The child's whole output when it succeeded; the tool's error texts otherwise.
Result<std::string> run_tool(const Tool& tool, const std::vector<ProgramArgument>& arguments,
                             bool prints_json) {
    if (auto root = build_time_platform_root(); !root) return Error{std::move(root).error()};
    const std::string program =
        entry_function_program(tool.function, tool.alias, arguments, prints_json);
    auto run = run_decoded({"python3", {"-c", program}, {}, std::nullopt, std::nullopt});
    if (!run) return Error{fill("{} 실패: {}", tool.word, run.error())};
    if (!run->exit.success()) return Error{fill("{} 오류: {}", tool.word, run->out)};
    return std::move(run->out);
}

// The printed JSON value, or an object holding the trimmed output when it is not one.
Result<Json> json_or_fallback(Result<std::string> out) {
    if (!out) return Error{std::move(out).error()};
    if (auto value = workspace::read_json(*out)) return std::move(*value);
    Json fallback = Json::object();
    fallback["status"] = "completed";
    fallback["message"] = trimmed(*out);
    return fallback;
}

} // namespace

Result<Json> perform_code_review(const AppHandle& app, std::string filepath, std::string notes) {
    (void)workspace::load_config(app); // the review takes no key from the settings
    auto out =
        run_tool({"perform_code_review", "pcr", "코드 리뷰"}, {filepath, std::move(notes)}, false);
    if (!out) return Error{std::move(out).error()};
    Json answer = Json::object();
    answer["status"] = "completed";
    answer["filepath"] = std::move(filepath);
    answer["result"] = trimmed(*out);
    return answer;
}

Result<Json> generate_and_run_tests(const AppHandle&, std::vector<std::string> tests) {
    Json list = Json::array();
    for (auto& test : tests)
        list.push_back(std::move(test));
    return json_or_fallback(run_tool({"generate_and_run_tests", "grt", "테스트 실행"},
                                     {JsonArgument{std::move(list)}}, true));
}

Result<Json> generate_documentation(const AppHandle&, std::vector<Json> docs) {
    return json_or_fallback(run_tool({"generate_documentation", "gd", "문서화 생성"},
                                     {JsonArgument{Json(std::move(docs))}}, true));
}

Result<Json> execute_orchestration(const AppHandle&, Json orchestration) {
    return json_or_fallback(run_tool({"execute_orchestrated_workflow", "eow", "다중 에이전트 조율"},
                                     {JsonArgument{std::move(orchestration)}}, true));
}

} // namespace ulvo::runner
