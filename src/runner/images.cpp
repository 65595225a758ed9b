// Image generation, history and deletion through the image generator module; the Amazon Q
// question through the platform's adapter, with the question passed as its own argument.
#include "runner/images.hpp"

#include <sys/stat.h>

#include "common/files.hpp"
#include "common/text_format.hpp"
#include "runner/child_run.hpp"
#include "runner/inline_program.hpp"
#include "runner/places.hpp"

namespace ulvo::runner {
namespace {

constexpr std::int32_t k_default_history_limit = 50;

Result<DecodedRun> run_image_program(std::string_view function,
                                     std::vector<ProgramArgument> arguments) {
    return run_decoded({"python3.12",
                        {"-c", core_module_program("src.core.image_generator", "image_generator",
                                                   function, arguments)},
                        {},
                        working_parent_dir(),
                        std::nullopt});
}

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

Result<Json> generate_image(std::string prompt, std::string model, std::string quality,
                            std::string style, std::string size) {
    auto run = run_image_program("generate_image",
                                 {std::move(prompt), std::move(model), std::move(quality),
                                  std::move(style), std::move(size)});
    if (!run) return Error{fill("이미지 생성 오류: {}", run.error())};
    if (!run->exit.success()) return Error{fill("이미지 생성 실패: {}", run->err)};
    const std::string out = trimmed(run->out);
    if (out.empty()) return Error{"이미지 생성 응답이 없습니다."};
    auto value = workspace::read_json(out);
    if (!value) return Error{fill("이미지 파싱 오류: {}", value.error())};
    return value;
}

Result<std::vector<workspace::GeneratedImage>>
get_image_history(std::optional<std::int32_t> limit) {
    const auto run = run_image_program("get_generation_history",
                                       {std::int64_t{limit.value_or(k_default_history_limit)}});
    if (!run || !run->exit.success()) return std::vector<workspace::GeneratedImage>{};
    const std::string out = trimmed(run->out);
    if (out.empty()) return std::vector<workspace::GeneratedImage>{};
    auto images = workspace::read_list<workspace::GeneratedImage>(out);
    if (!images) return Error{fill("이미지 이력 파싱 오류: {}", images.error())};
    return images;
}

Result<void> delete_image(std::string imageId) {
    const auto run = run_image_program("delete_image", {std::move(imageId)});
    if (!run) return Error{fill("이미지 삭제 오류: {}", run.error())};
    if (!run->exit.success()) return Error{"이미지 삭제 실패"};
    return {};
}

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
