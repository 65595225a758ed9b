// Image generation, history and deletion through the image generator module.
#include "runner/images.hpp"

#include "common/files.hpp"
#include "common/text_format.hpp"
#include "runner/child_run.hpp"
#include "runner/inline_program.hpp"
#include "runner/places.hpp"

namespace ulvo::runner {
namespace {

// Runs one function of the Python image generator per call and reads what the child prints. The
// three entry points share run_image_program, then test in the same order: whether the run came
// about, its exit status, and, where an answer is wanted, its output. Generation and deletion
// report a failed run as an error, while history answers an empty list for it and reports only
// output it cannot parse.
constexpr std::int32_t k_default_history_limit = 50;

Result<DecodedRun> run_image_program(std::string_view function,
                                     const std::vector<ProgramArgument>& arguments) {
    // The program puts its current directory on the module path, so the directory given here
    // decides which src.core is imported.
    return run_decoded({"python3.12",
                        {"-c", core_module_program("src.core.image_generator", "image_generator",
                                                   function, arguments)},
                        {},
                        working_parent_dir(),
                        std::nullopt});
}

} // namespace

Result<Json> generate_image(std::string prompt, std::string model, std::string quality,
                            std::string style, std::string size) {
    auto run = run_image_program("generate_image",
                                 {std::move(prompt), std::move(model), std::move(quality),
                                  std::move(style), std::move(size)});
    if (!run) return Error{fill("이미지 생성 오류: {}", run.error())};
    // The child's error output becomes the message, since a failed program has no JSON answer to
    // read.
    if (!run->exit.success()) return Error{fill("이미지 생성 실패: {}", run->err)};
    const std::string out = trimmed(run->out);
    if (out.empty()) return Error{"이미지 생성 응답이 없습니다."};
    auto value = workspace::read_json(out);
    if (!value) return Error{fill("이미지 파싱 오류: {}", value.error())};
    return value;
}

Result<std::vector<workspace::GeneratedImage>>
get_image_history(std::optional<std::int32_t> limit) {
    // Only a missing limit becomes 50; a given one, zero and negatives included, is passed on
    // unchanged.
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
    // The exit status alone decides; the JSON the program prints is not read.
    if (!run->exit.success()) return Error{"이미지 삭제 실패"};
    return {};
}

} // namespace ulvo::runner
