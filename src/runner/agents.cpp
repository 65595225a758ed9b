// Agent discovery, enable and install, OAuth setup and the accelerator report: core-module
// programs run by python3.12 in the working parent directory.
#include "runner/agents.hpp"

#include "common/text_format.hpp"
#include "runner/child_run.hpp"
#include "runner/inline_program.hpp"
#include "runner/places.hpp"

namespace ulvo::runner {
namespace {

using workspace::Agent;

// The directory decides which src.core package the child imports, because the programs here put
// their working directory on sys.path. The empty braces add no environment variables, so the child
// gets the inherited ones only.
ProcessRequest core_module_request(std::string program, std::filesystem::path directory,
                                   std::optional<std::string> input = std::nullopt) {
    return {"python3.12", {"-c", std::move(program)}, {}, std::move(directory), std::move(input)};
}

// Any exception, also while the result becomes JSON text, prints an empty list instead.
constexpr std::string_view k_discovery_program = R"(
import json, sys, os
sys.path.insert(0, os.getcwd())
try:
    from src.core.ecosystem import ulvo_ecosystem
    print(json.dumps(ulvo_ecosystem.discover_agents()))
except Exception:
    print(json.dumps([]))
)";

// The agent's change: "오류" when the child cannot start, "실패" with its error output when it
// fails.
Result<void> run_agent_change(std::string_view function, std::string_view word,
                              std::string agent_id) {
    auto run =
        run_decoded(core_module_request(core_module_program("src.core.ecosystem", "ulvo_ecosystem",
                                                            function, {std::move(agent_id)}),
                                        working_parent_dir()));
    // A child that never started has no exit status or error output, so this test must come before
    // the one that reads them.
    if (!run) return Error{fill("{} 오류: {}", word, run.error())};
    // Only the exit status decides. Whatever the program printed is ignored, so a refusal that
    // Python merely prints, while exiting with 0, counts as success.
    if (!run->exit.success()) return Error{fill("{} 실패: {}", word, run->err)};
    return {};
}

// The '.' is resolved in the child's working directory, which get_npu_info sets. Nothing is caught
// here: a failed import ends Python with a non-zero status and a traceback, which becomes the
// caller's error text.
constexpr std::string_view k_npu_program = R"(
import json, sys
sys.path.insert(0, '.')
from src.core.npu_detector import npu_info
print(json.dumps({
    "chip_name": npu_info.chip_name,
    "ane_cores": npu_info.ane_cores,
    "ane_tops": npu_info.ane_tops,
    "cpu_cores": npu_info.cpu_cores,
    "memory_gb": npu_info.memory_gb,
    "is_apple_silicon": npu_info.is_apple_silicon,
    "mlx_available": npu_info.mlx_available,
    "coremltools_available": npu_info.coremltools_available,
    "mps_available": npu_info.mps_available,
    "recommended_backend": npu_info.recommended_backend,
    "available_backends": npu_info.available_backends,
}))
)";

} // namespace

// Each row fills an Agent by position, so a change in the order of that record's members must be
// repeated here.
std::vector<Agent> built_in_agents() {
    return {
        {"agent_claude", "Claude Code", "Development", "available",
         "AI Code Assistant for ULVO Platform", ".claude/agents/claude.md"},
        {"agent_researcher", "Researcher Agent", "Research", "available",
         "Requirements and tech stack analysis", ".claude/agents/researcher.md"},
        {"agent_backend", "Backend Agent", "Development", "available",
         "API development and database schema", ".claude/agents/backend.md"},
        {"agent_frontend", "Frontend Agent", "Development", "available",
         "UI/UX development and design system", ".claude/agents/frontend.md"},
        {"agent_qa", "QA Agent", "Quality", "available", "Testing and quality assurance",
         ".claude/agents/qa.md"},
    };
}

// Answers a list in every case and never an empty one, since each failure falls back to the
// built-in agents. The exit status is not tested; what the child printed decides.
std::vector<Agent> discover_agents() {
    const auto run =
        run_decoded(core_module_request(std::string(k_discovery_program), working_parent_dir()));
    if (!run) return built_in_agents();
    const std::string out = trimmed(run->out);
    // A child that dies before printing, for example on an import error outside its try block,
    // leaves only error output and ends here.
    if (out.empty()) return built_in_agents();
    auto agents = workspace::read_list<Agent>(out);
    // The program's own except branch prints "[]", which parses well but holds no agent, so it
    // needs the second test.
    if (!agents || agents->empty()) return built_in_agents();
    // The list sits inside a Result, so without the move it would be copied into the return value.
    return std::move(*agents);
}

Result<void> enable_agent(std::string agentId) {
    return run_agent_change("enable_agent", "에이전트 활성화", std::move(agentId));
}

// The word begins both error texts: a non-zero exit gives "에이전트 설치 실패: " and the child's error
// output.
Result<void> install_agent(std::string agentId) {
    return run_agent_change("install_agent", "에이전트 설치", std::move(agentId));
}

// Service and client id become Python literals, filled into the two placeholders in that order.
// The connector's printed result is not read; success means exit status 0.
Result<void> setup_oauth(const std::string& service, const std::string& clientId,
                         std::string clientSecret) {
    // The secret is read from standard input as exact UTF-8, so no newline translation can
    // change it; it never stands in the program text or the argument list.
    const std::string program =
        fill(R"(
import json, sys, os
sys.path.insert(0, os.getcwd())
from src.core.ecosystem import ulvo_ecosystem
client_secret = sys.stdin.buffer.read().decode("utf-8")
result = ulvo_ecosystem.setup_oauth_connector({}, {}, client_secret)
print(json.dumps(result))
)",
             python_string_literal(service, '"'), python_string_literal(clientId, '"'));
    auto run =
        run_decoded(core_module_request(program, working_parent_dir(), std::move(clientSecret)));
    if (!run) return Error{fill("OAuth 설정 오류: {}", run.error())};
    if (!run->exit.success()) return Error{fill("OAuth 설정 실패: {}", run->err)};
    return {};
}

// Runs in the parent of the application's working directory, given as "..". Start, exit status and
// parsing are tested in that order, each with its own error text, and there is no fallback record.
Result<workspace::NPUInfo> get_npu_info() {
    auto run = run_decoded(core_module_request(std::string(k_npu_program), ".."));
    if (!run) return Error{fill("NPU 감지 실행 오류: {}", run.error())};
    if (!run->exit.success()) return Error{fill("NPU 감지 실패: {}", run->err)};
    auto info = workspace::read_one<workspace::NPUInfo>(trimmed(run->out));
    if (!info) return Error{fill("NPU 정보 파싱 오류: {}", info.error())};
    return info;
}

} // namespace ulvo::runner
