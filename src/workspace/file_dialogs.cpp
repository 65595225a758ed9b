// Asking the user for a file path.
#include "workspace/file_dialogs.hpp"

#include <utility>

#include "common/text_format.hpp"
#include "common/utf8.hpp"

namespace ulvo::workspace {
namespace {

// Passes both dialogs through one helper, which differs only in the request it is given and turns
// the port's answer into an error, a cancellation or a path as UTF-8 text.
Result<std::optional<std::string>> ask(AppHandle& app, const FileDialogRequest& request) {
    auto answer = app.dialogs().choose_path(request);
    if (!answer) return Error{fill("채널 오류: {}", answer.error())};
    // Cancelling is a success without a value, so callers must test for a path separately from the
    // error.
    if (!*answer) return std::optional<std::string>{};
    return std::optional<std::string>{decode_utf8_lossy(**answer)};
}

} // namespace

Result<std::optional<std::string>> open_file_dialog(AppHandle& app) {
    return ask(app, {FileDialogRequest::Kind::open_file, "파일 선택", ""});
}

Result<std::optional<std::string>> save_file_dialog(AppHandle& app, std::string suggestedName) {
    return ask(
        app, {FileDialogRequest::Kind::save_file, "파일 저장 위치 선택", std::move(suggestedName)});
}

} // namespace ulvo::workspace
