// Store files that a change cannot use are moved aside, never overwritten.
#include "workspace/store_file.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "common/text_format.hpp"

namespace ulvo::workspace {

Result<std::filesystem::path> keep_aside(const std::filesystem::path& path,
                                         std::chrono::system_clock::time_point now) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    const std::string base = fill("{}.unreadable-{}", path.filename().string(), stamp);
    for (int attempt = 1;; ++attempt) {
        const std::filesystem::path target =
            path.parent_path() / (attempt == 1 ? base : fill("{}-{}", base, attempt));
        // rename() would replace an earlier kept file; the caller's lock keeps this check valid
        // for every process that takes it.
        struct stat st {};
        if (::lstat(target.c_str(), &st) == 0) continue;
        if (errno != ENOENT) return Error{os_error_text(errno)};
        if (::rename(path.c_str(), target.c_str()) != 0) return Error{os_error_text(errno)};
        return target;
    }
}

Result<void> keep_aside_unusable(const std::filesystem::path& path, std::string problem) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return Error{std::move(problem)};
    auto kept = keep_aside(path, std::chrono::system_clock::now());
    if (!kept) return Error{std::move(kept).error()};
    return {};
}

} // namespace ulvo::workspace
