// The Amazon Q question through the platform's adapter, with the question passed as its own
// argument.
#include "runner/amazon_q.hpp"

#include "common/files.hpp"
#include "common/text_format.hpp"
#include "runner/child_run.hpp"
#include "runner/places.hpp"

namespace ulvo::runner {
namespace {

// The question and the platform root arrive as the program's own arguments.
constexpr std::string_view k_amazon_q_program = R"(
import asyncio, sys, os
sys.path.insert(0, '.')
os.chdir(sys.argv[1])
from src.core.platform_aws_mapping import QuellorPrecision

async def ask(question):
    adapter = QuellorPrecision()
    response = await adapter.ask_field_q(question)
    print(response, end='')

if __name__ == '__main__':
    asyncio.run(ask(sys.argv[2] if len(sys.argv) > 2 else ''))
)";

} // namespace

Result<std::string> amazon_q_query(std::string question) {
    const std::string root = platform_root();
    if (!has_status(root)) return Error{"ULVO 플랫폼 디렉토리를 찾을 수 없습니다."};
    const std::string venv_python = root + "/venv/bin/python3";
    const std::string interpreter = has_status(venv_python) ? venv_python : "python3";
    auto run = run_decoded({interpreter,
                            {"-c", std::string(k_amazon_q_program), root, std::move(question)},
                            {},
                            std::nullopt,
                            std::nullopt});
    if (!run) return Error{fill("Amazon Q 쿼리 실패: {}", run.error())};
    // A child that fails after printing part of a reply is answered with that part.
    if (run->exit.success() || !run->out.empty()) return trimmed(run->out);
    if (run->err.find("ModuleNotFoundError") != std::string::npos)
        return Error{"Amazon Q 오류: 필수 모듈을 찾을 수 없습니다. venv가 올바르게 설정되었는지 "
                     "확인하세요."};
    if (!run->err.empty()) return Error{fill("Amazon Q 오류: {}", run->err)};
    return Error{"Amazon Q 오류: 알 수 없는 오류"};
}

} // namespace ulvo::runner
