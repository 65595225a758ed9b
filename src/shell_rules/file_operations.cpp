// The page's file access, confined to the file scope: $HOME/.ulvo and what lies below it.
//
// The scope's check resolves the path; the operation then works from a descriptor of the
// scope's folder and reaches the checked path one part at a time, never following a link
// (O_NOFOLLOW, and *at calls under an opened parent). A folder swapped for a link to somewhere
// else after the check is refused, not followed: what was checked is what is used.
#include "shell_rules/file_operations.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <vector>

#include "common/files.hpp"
#include "common/process.hpp"
#include "common/text_format.hpp"
#include "common/utf8.hpp"

namespace ulvo::shell_rules::files {
namespace fs = std::filesystem;

namespace {

int open_at(int dir, const char* name, int flags, mode_t mode = 0) {
    for (;;) {
        const int fd = ::openat(dir, name, flags | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EINTR) return fd;
    }
}

// "{path}: {the system's description}", as the folder operations answer.
Error file_error(const fs::path& path, int error_number) {
    return Error{fill("{}: {}", path.string(), std::generic_category().message(error_number))};
}

// How a failure reads: the plain file operations answer the system's text alone (as the native
// file commands do), the others name the path.
enum class Texts { os, with_path };

// The folder that holds the checked path's last part, opened by descriptor.
struct Place {
    UniqueFd parent;
    std::string name;
    fs::path full;
};

// A link where the check saw none was put there since: refused as a link out of the scope.
Error walk_error(int error_number, const std::string& requested, const fs::path& full,
                 Texts texts) {
    if (error_number == ELOOP) return Error{outside_scope_text(requested)};
    if (texts == Texts::os) return Error{os_error_text(error_number)};
    return file_error(full, error_number);
}

// Opens the scope's folder, then every part of the checked path but the last, each without
// following a link, into `out`. With `create`, missing folders on the way are made (0777 less
// the umask). errno of the first failure, 0 when the parent is open.
int walk(const ScopedPath& located, bool create, Place& out) {
    out.full = located.full();
    UniqueFd dir(open_at(AT_FDCWD, located.root.c_str(), O_PATH | O_DIRECTORY));
    if (!dir) return errno;
    std::vector<std::string> parts;
    for (const fs::path& part : located.below)
        parts.push_back(part.string());
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        if (create && ::mkdirat(dir.get(), parts[i].c_str(), 0777) != 0 && errno != EEXIST)
            return errno;
        UniqueFd next(open_at(dir.get(), parts[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW));
        if (!next) return errno;
        dir = std::move(next);
    }
    out.parent = std::move(dir);
    out.name = parts.back();
    return 0;
}

Result<Place> reach(const PageHost& host, const std::string& requested, Texts texts,
                    bool create = false) {
    auto located = host.file_scope().locate(requested);
    if (!located) return Error{std::move(located).error()};
    Place place;
    if (const int error_number = walk(*located, create, place); error_number != 0)
        return walk_error(error_number, requested, place.full, texts);
    return place;
}

// Opens the last part itself; `flags` gain O_NOFOLLOW.
Result<UniqueFd> open_last(const Place& place, const std::string& requested, int flags, Texts texts,
                           mode_t mode = 0) {
    UniqueFd fd(open_at(place.parent.get(), place.name.c_str(), flags | O_NOFOLLOW, mode));
    if (!fd) return walk_error(errno, requested, place.full, texts);
    return fd;
}

struct Entry {
    std::string name;
    bool is_dir = false;  // links followed, as a listing shows them
    bool is_link = false; // listed, never descended into
};

// The entries of an open folder, sorted by name; errno on failure.
int list_entries(int dir_fd, std::vector<Entry>& entries) {
    const int own = ::dup(dir_fd); // closedir closes the descriptor it is given
    if (own < 0) return errno;
    DIR* listing = ::fdopendir(own);
    if (listing == nullptr) {
        const int error_number = errno;
        ::close(own);
        return error_number;
    }
    errno = 0;
    while (const dirent* found = ::readdir(listing)) {
        const std::string_view name = found->d_name;
        if (name == "." || name == "..") continue;
        Entry entry{std::string(name)};
        struct stat st {};
        if (::fstatat(dir_fd, found->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
            entry.is_link = S_ISLNK(st.st_mode);
        if (::fstatat(dir_fd, found->d_name, &st, 0) == 0) entry.is_dir = S_ISDIR(st.st_mode);
        entries.push_back(std::move(entry));
    }
    const int error_number = errno;
    ::closedir(listing);
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return error_number;
}

// errno of the first failure, 0 when the whole listing was read.
int directory_listing(int dir_fd, const fs::path& dir, bool recursive, Json& out) {
    std::vector<Entry> entries;
    if (const int error_number = list_entries(dir_fd, entries); error_number != 0)
        return error_number;
    out = Json::array();
    for (const Entry& entry : entries) {
        const fs::path path = dir / entry.name;
        Json item = Json::object();
        item["name"] = decode_utf8_lossy(entry.name);
        item["path"] = decode_utf8_lossy(path.string());
        item["isDir"] = entry.is_dir;
        // Only real folders are descended into: a link inside the scope may point out of it.
        if (recursive && entry.is_dir && !entry.is_link) {
            UniqueFd child(
                open_at(dir_fd, entry.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW));
            if (!child) return errno;
            Json children;
            if (const int error_number = directory_listing(child.get(), path, true, children);
                error_number != 0)
                return error_number;
            item["children"] = std::move(children);
        }
        out.push_back(std::move(item));
    }
    return 0;
}

// Removes `name` under `dir_fd` with everything below it, never following a link: a link is
// removed itself. errno of the first failure, 0 when it is gone.
int remove_tree(int dir_fd, const std::string& name) {
    // A folder that turns into a link or a file meanwhile is tried again as one, a few times.
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (::unlinkat(dir_fd, name.c_str(), 0) == 0) return 0;
        if (errno == ENOENT) return 0;
        if (errno != EISDIR) return errno;
        UniqueFd folder(open_at(dir_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW));
        if (!folder) {
            if (errno == ELOOP || errno == ENOTDIR) continue;
            if (errno == ENOENT) return 0;
            return errno;
        }
        std::vector<Entry> entries;
        if (const int error_number = list_entries(folder.get(), entries); error_number != 0)
            return error_number;
        for (const Entry& entry : entries) {
            if (const int error_number = remove_tree(folder.get(), entry.name); error_number != 0)
                return error_number;
        }
        if (::unlinkat(dir_fd, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT) return 0;
        if (errno != ENOTDIR) return errno;
    }
    return ELOOP;
}

Result<std::string> bytes_from(const Json& contents) {
    if (contents.is_string()) return contents.get<std::string>();
    if (!contents.is_array()) return Error{"contents must be a text or an array of byte values"};
    std::string bytes;
    bytes.reserve(contents.size());
    for (const Json& value : contents) {
        if (!value.is_number_integer() || value.get<std::int64_t>() < 0 ||
            value.get<std::int64_t>() > 255) {
            return Error{"contents must be a text or an array of byte values"};
        }
        bytes.push_back(static_cast<char>(value.get<int>()));
    }
    return bytes;
}

// Copies the whole of `from` into `to` from the start; errno on failure.
int copy_contents(int from, int to) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return 0;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(to, buffer + done, static_cast<std::size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            done += w;
        }
    }
}

// The whole file, opened without following a link.
Result<std::string> read_bytes(const PageHost& host, const std::string& path) {
    auto place = reach(host, path, Texts::os);
    if (!place) return Error{std::move(place).error()};
    // Non-blocking, so that opening a pipe returns at once and is then refused.
    auto fd = open_last(*place, path, O_RDONLY | O_NONBLOCK, Texts::os);
    if (!fd) return Error{std::move(fd).error()};
    return read_open_file_bytes(fd->get());
}

} // namespace

Result<bool> exists(PageHost& host, const std::string& path) {
    auto located = host.file_scope().locate(path);
    if (!located) return Error{std::move(located).error()};
    Place place;
    if (const int error_number = walk(*located, false, place); error_number != 0) {
        if (error_number == ELOOP) return Error{outside_scope_text(path)};
        return false; // a folder on the way is missing, or is no folder
    }
    struct stat st {};
    return ::fstatat(place.parent.get(), place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

Result<Json> read_file(PageHost& host, const std::string& path) {
    auto bytes = read_bytes(host, path);
    if (!bytes) return Error{std::move(bytes).error()};
    Json values = Json::array();
    for (const char byte : *bytes)
        values.push_back(static_cast<unsigned char>(byte));
    return values;
}

Result<std::string> read_text_file(PageHost& host, const std::string& path) {
    auto bytes = read_bytes(host, path);
    if (!bytes) return bytes;
    if (!is_valid_utf8(*bytes)) return Error{"stream did not contain valid UTF-8"};
    return bytes;
}

Result<void> write_file(PageHost& host, const std::string& path, const Json& contents) {
    auto place = reach(host, path, Texts::os);
    if (!place) return Error{std::move(place).error()};
    auto bytes = bytes_from(contents);
    if (!bytes) return Error{std::move(bytes).error()};
    // The user's own file, written as a plain write would (see write_file_in_place):
    // non-blocking, so that a pipe without a reader is refused instead of waited on, and not
    // truncated on opening, since only a regular file may be emptied.
    UniqueFd fd(open_at(place->parent.get(), place->name.c_str(),
                        O_WRONLY | O_CREAT | O_NONBLOCK | O_NOFOLLOW, 0666));
    if (!fd) {
        if (errno == ENXIO) return Error{std::string(k_not_regular_text)};
        return walk_error(errno, path, place->full, Texts::os);
    }
    if (auto written = write_open_file_in_place(fd.get(), *bytes); !written) return written;
    if (::close(fd.release()) != 0) return Error{os_error_text(errno)};
    return {};
}

Result<Json> read_dir(PageHost& host, const std::string& path, std::optional<bool> recursive) {
    auto place = reach(host, path, Texts::with_path);
    if (!place) return Error{std::move(place).error()};
    UniqueFd dir(
        open_at(place->parent.get(), place->name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW));
    if (!dir) {
        if (errno == ELOOP) return Error{outside_scope_text(path)};
        if (errno == ENOENT || errno == ENOTDIR)
            return Error{fill("{}: not a directory", place->full.string())};
        return file_error(place->full, errno);
    }
    Json listing;
    if (const int error_number =
            directory_listing(dir.get(), place->full, recursive.value_or(false), listing);
        error_number != 0)
        return file_error(place->full, error_number);
    return listing;
}

Result<void> create_dir(PageHost& host, const std::string& path, std::optional<bool> recursive) {
    const bool all = recursive.value_or(false);
    auto place = reach(host, path, Texts::with_path, all);
    if (!place) return Error{std::move(place).error()};
    if (::mkdirat(place->parent.get(), place->name.c_str(), 0777) == 0) return {};
    const int error_number = errno;
    // A folder that is there already is no failure; anything else by that name is.
    struct stat st {};
    if (error_number == EEXIST &&
        ::fstatat(place->parent.get(), place->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISDIR(st.st_mode))
        return {};
    return file_error(place->full, error_number);
}

Result<void> remove_dir(PageHost& host, const std::string& path, std::optional<bool> recursive) {
    auto place = reach(host, path, Texts::with_path);
    if (!place) return Error{std::move(place).error()};
    struct stat st {};
    if (::fstatat(place->parent.get(), place->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISDIR(st.st_mode))
        return Error{fill("{}: not a directory", place->full.string())};
    if (!recursive.value_or(false)) {
        if (::unlinkat(place->parent.get(), place->name.c_str(), AT_REMOVEDIR) != 0)
            return file_error(place->full, errno);
        return {};
    }
    if (const int error_number = remove_tree(place->parent.get(), place->name); error_number != 0)
        return file_error(place->full, error_number);
    return {};
}

Result<void> remove_file(PageHost& host, const std::string& path) {
    auto place = reach(host, path, Texts::with_path);
    if (!place) return Error{std::move(place).error()};
    struct stat st {};
    if (::fstatat(place->parent.get(), place->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISDIR(st.st_mode))
        return Error{fill("{}: is a directory", place->full.string())};
    if (::unlinkat(place->parent.get(), place->name.c_str(), 0) != 0)
        return file_error(place->full, errno);
    return {};
}

Result<void> copy_file(PageHost& host, const std::string& path, const std::string& destination) {
    auto from = reach(host, path, Texts::with_path);
    if (!from) return Error{std::move(from).error()};
    auto to = reach(host, destination, Texts::with_path);
    if (!to) return Error{std::move(to).error()};
    auto in = open_last(*from, path, O_RDONLY | O_NONBLOCK, Texts::with_path);
    if (!in) return Error{std::move(in).error()};
    struct stat in_st {};
    if (::fstat(in->get(), &in_st) != 0) return file_error(from->full, errno);
    if (!S_ISREG(in_st.st_mode)) return file_error(from->full, ENOTSUP);
    UniqueFd out(open_at(to->parent.get(), to->name.c_str(),
                         O_WRONLY | O_CREAT | O_NONBLOCK | O_NOFOLLOW, in_st.st_mode & 07777));
    if (!out) {
        if (errno == ELOOP) return Error{outside_scope_text(destination)};
        return file_error(from->full, errno);
    }
    // Copying a file onto itself would empty it; only a regular file is replaced.
    struct stat out_st {};
    if (::fstat(out.get(), &out_st) != 0) return file_error(from->full, errno);
    if (out_st.st_dev == in_st.st_dev && out_st.st_ino == in_st.st_ino)
        return file_error(from->full, EEXIST);
    if (!S_ISREG(out_st.st_mode)) return file_error(from->full, ENOTSUP);
    if (::ftruncate(out.get(), 0) != 0 || ::fchmod(out.get(), in_st.st_mode & 07777) != 0)
        return file_error(from->full, errno);
    if (const int error_number = copy_contents(in->get(), out.get()); error_number != 0)
        return file_error(from->full, error_number);
    if (::close(out.release()) != 0) return file_error(from->full, errno);
    return {};
}

Result<void> rename(PageHost& host, const std::string& path, const std::string& new_path) {
    auto from = reach(host, path, Texts::with_path);
    if (!from) return Error{std::move(from).error()};
    auto to = reach(host, new_path, Texts::with_path);
    if (!to) return Error{std::move(to).error()};
    if (::renameat(from->parent.get(), from->name.c_str(), to->parent.get(), to->name.c_str()) != 0)
        return file_error(from->full, errno);
    return {};
}

} // namespace ulvo::shell_rules::files
