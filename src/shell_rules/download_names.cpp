// Download names: base name only, control characters dropped, " (n)" before the extension,
// shortened to what the file system takes.
#include "shell_rules/download_names.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <string>
#include <system_error>

#include "common/files.hpp"
#include "common/text_format.hpp"

namespace ulvo::shell_rules {
namespace fs = std::filesystem;

namespace {

// The longest name the folder's file system takes, in bytes.
std::size_t longest_name(const fs::path& directory) {
    const long limit = ::pathconf(directory.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : k_longest_download_name;
}

// `text` cut to at most `bytes` bytes, never inside a UTF-8 character.
std::string_view utf8_prefix(std::string_view text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

} // namespace

std::string fitted_download_name(std::string_view stem, std::string_view number,
                                 std::string_view extension, std::size_t longest) {
    // An "extension" that leaves no room for one character of the stem is part of the name,
    // cut like the rest.
    constexpr std::size_t k_longest_character = 4;
    std::string whole;
    if (extension.size() + number.size() + k_longest_character > longest) {
        whole = fill("{}{}", stem, extension);
        stem = whole;
        extension = {};
    }
    return fill("{}{}{}", utf8_prefix(stem, longest - number.size() - extension.size()), number,
                extension);
}

fs::path download_target(const fs::path& directory, std::string_view suggested,
                         const HeldNames& held) {
    // Both separators count: a name from the page may have been made on any system.
    const std::size_t cut = suggested.find_last_of("/\\");
    std::string name(cut == std::string_view::npos ? suggested : suggested.substr(cut + 1));
    name.erase(std::remove_if(name.begin(), name.end(),
                              [](unsigned char c) { return c < 0x20 || c == 0x7f; }),
               name.end());
    if (name.empty() || name == "." || name == "..") name = "download";
    const fs::path plain(name);
    // The number goes before the last extension ("a.tar.gz" -> "a.tar (1).gz"); a leading dot
    // belongs to the stem (".profile" -> ".profile (1)"). A name longer than the file system
    // takes is shortened in its stem, so that the download is saved instead of refused.
    const std::string stem = plain.stem().string();
    const std::string extension = plain.extension().string();
    const std::size_t longest = longest_name(directory);
    fs::path candidate = directory / fitted_download_name(stem, "", extension, longest);
    std::error_code ec;
    const auto taken = [&](const fs::path& path) {
        return held.contains(path) || fs::exists(fs::symlink_status(path, ec));
    };
    for (int n = 1; taken(candidate); ++n) {
        const std::string number = fill(" ({})", n);
        candidate = directory / fitted_download_name(stem, number, extension, longest);
    }
    return candidate;
}

Result<fs::path> reserve_download_target(const fs::path& directory, std::string_view suggested,
                                         const HeldNames& held) {
    for (;;) {
        const fs::path candidate = download_target(directory, suggested, held);
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return candidate;
        }
        // Taken since the name was chosen: choose again.
        if (errno != EEXIST) return Error{os_error_text(errno)};
    }
}

} // namespace ulvo::shell_rules
