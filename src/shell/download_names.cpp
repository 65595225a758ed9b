// Download names: base name only, control characters dropped, " (n)" before the extension.
#include "shell/download_names.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <string>
#include <system_error>

#include "common/files.hpp"

namespace ulvo::shell {
namespace fs = std::filesystem;

fs::path download_target(const fs::path& directory, std::string_view suggested) {
    // Both separators count: a name from the page may have been made on any system.
    const std::size_t cut = suggested.find_last_of("/\\");
    std::string name(cut == std::string_view::npos ? suggested : suggested.substr(cut + 1));
    name.erase(std::remove_if(name.begin(), name.end(),
                              [](unsigned char c) { return c < 0x20 || c == 0x7f; }),
               name.end());
    if (name.empty() || name == "." || name == "..") name = "download";
    const fs::path plain(name);
    // The number goes before the last extension ("a.tar.gz" -> "a.tar (1).gz"); a leading dot
    // belongs to the stem (".profile" -> ".profile (1)").
    const std::string stem = plain.stem().string();
    const std::string extension = plain.extension().string();
    fs::path candidate = directory / plain;
    std::error_code ec;
    for (int n = 1; fs::exists(fs::symlink_status(candidate, ec)); ++n) {
        candidate = directory / (stem + " (" + std::to_string(n) + ")" + extension);
    }
    return candidate;
}

Result<fs::path> reserve_download_target(const fs::path& directory, std::string_view suggested) {
    for (;;) {
        const fs::path candidate = download_target(directory, suggested);
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return candidate;
        }
        // Taken since the name was chosen: choose again.
        if (errno != EEXIST) return Error{os_error_text(errno)};
    }
}

} // namespace ulvo::shell
