// Plain file commands: no path is validated, confined or rewritten.
#include "workspace/plain_files.hpp"

#include <filesystem>
#include <string_view>

#include "common/files.hpp"
#include "common/text_format.hpp"
#include "common/utf8.hpp"
#include "workspace/directory_entries.hpp"

namespace ulvo::workspace {
namespace {

Result<void> write_with_parents(const std::string& path, const std::string& content) {
    // Checked before the parents are made, which would otherwise be made for a shorter path.
    if (has_nul_byte(path)) return Error{std::string(k_nul_in_path_text)};
    // The parent part of "a/b/" is "a": a trailing separator does not make "b" a parent to
    // create (the write then fails on the directory form of the name).
    std::string_view trimmed = path;
    while (trimmed.size() > 1 && trimmed.ends_with('/'))
        trimmed.remove_suffix(1);
    const std::filesystem::path parent = std::filesystem::path(trimmed).parent_path();
    if (!parent.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(parent, ec);
        if (ec) return Error{os_error_text(ec.value())};
    }
    return write_file_in_place(path, content);
}

Result<std::string> write_and_answer(const std::string& path, const std::string& content,
                                     std::string_view success) {
    if (auto written = write_with_parents(path, content); !written)
        return Error{std::move(written).error()};
    return fill(success, path);
}

} // namespace

Result<std::string> read_file(const std::string& path) { return read_text_file(path); }

Result<std::vector<std::string>> list_files(const std::string& dir) {
    auto names = directory_entries(dir);
    if (!names) return names;
    std::erase_if(*names, [](const std::string& name) { return !is_valid_utf8(name); });
    return names;
}

Result<std::string> create_file(const std::string& path, const std::string& content) {
    return write_and_answer(path, content, "파일 저장됨: {}");
}

Result<std::string> save_file_to_location(const std::string& path, const std::string& content) {
    return write_and_answer(path, content, "파일이 저장되었습니다: {}");
}

} // namespace ulvo::workspace
