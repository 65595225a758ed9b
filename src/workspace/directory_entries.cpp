// Directory listing through opendir/readdir, which keeps names as the bytes they are.
#include "workspace/directory_entries.hpp"

#include <dirent.h>

#include <cerrno>
#include <memory>
#include <string_view>

#include "common/files.hpp"

namespace ulvo::workspace {

// Collects a directory's names through a handle that closes itself on every return, refusing a
// path with a NUL byte before the system sees it cut short.
Result<std::vector<std::string>> directory_entries(const std::string& dir) {
    if (has_nul_byte(dir)) return Error{std::string(k_nul_in_path_text)};
    const std::unique_ptr<DIR, int (*)(DIR*)> handle(::opendir(dir.c_str()), &::closedir);
    if (!handle) return Error{os_error_text(errno)};
    std::vector<std::string> names;
    // The next readdir may overwrite this entry, so the name is copied into the list within the
    // loop.
    while (const dirent* entry = ::readdir(handle.get())) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    return names;
}

} // namespace ulvo::workspace
