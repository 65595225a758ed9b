// File reading, the writers and the per-file locks.
#include "common/files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "common/large_text.hpp"
#include "common/process.hpp"
#include "common/text_format.hpp"
#include "common/utf8.hpp"

namespace ulvo {
namespace {

Error last_os_error() { return Error{os_error_text(errno)}; }

int open_retrying(const char* path, int flags, mode_t mode = 0) {
    for (;;) {
        const int fd = ::open(path, flags, mode);
        if (fd >= 0 || errno != EINTR) return fd;
    }
}

// Directories answer the system's own text, other kinds one of ours.
Result<void> require_regular(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return last_os_error();
    if (S_ISDIR(st.st_mode)) return Error{os_error_text(EISDIR)};
    if (!S_ISREG(st.st_mode)) return Error{std::string(k_not_regular_text)};
    return {};
}

Result<void> write_all(int fd, std::string_view content) {
    const char* data = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return last_os_error();
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    return {};
}

// Makes sure the file system holds `size` bytes for the file before anything of it is cut, so
// that a full disk fails a rewrite with the old content whole. The room the file already takes
// counts; the visible size stays as it is. A file system without preallocation is written as
// before, unchecked.
Result<void> reserve_room(int fd, std::size_t size) {
    if (size == 0) return {};
    for (;;) {
        if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) == 0) return {};
        if (errno == EINTR) continue;
        if (errno == EOPNOTSUPP || errno == ENOSYS) return {};
        return last_os_error();
    }
}

// The folder a file lives in ("." for a bare name).
std::filesystem::path folder_of(const std::filesystem::path& target) {
    return target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
}

// Temporary files are named ".<target name>.tmp-<writer's pid>-<count>".
std::string temp_prefix(const std::filesystem::path& target) {
    return fill(".{}.tmp-", target.filename().string());
}

// A writer killed half-way leaves its temporary file behind; one whose process is gone is
// removed. A live process (or one of another user, EPERM) keeps its file, and so does a pid
// that came back to life: such a file goes at a later write.
void remove_stale_temporaries(const std::filesystem::path& target) {
    const std::filesystem::path dir = folder_of(target);
    const std::string prefix = temp_prefix(target);
    DIR* listing = ::opendir(dir.c_str());
    if (listing == nullptr) return;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(prefix)) continue;
        const std::string_view rest = name.substr(prefix.size());
        long pid = 0;
        const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
        if (ec != std::errc() || end == rest.data() || *end != '-' || pid <= 0) continue;
        if (pid == ::getpid()) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        ::unlinkat(::dirfd(listing), entry->d_name, 0);
    }
    ::closedir(listing);
}

// After a rename the new name lives in the directory: sync it so a crash cannot bring the
// old file back. Failures are not reported: the content is in place either way.
void sync_directory(const std::filesystem::path& target) {
    const std::filesystem::path dir = folder_of(target);
    const int fd = open_retrying(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

std::string os_error_text(int error_number) {
    // strerror may share one buffer between threads; the GNU strerror_r does not.
    char buffer[256];
    const char* text = ::strerror_r(error_number, buffer, sizeof buffer);
    return fill("{} (os error {})", text, error_number);
}

bool has_nul_byte(const std::filesystem::path& path) {
    return path.native().find('\0') != std::string::npos;
}

Result<std::string> read_file_bytes(const std::filesystem::path& path) {
    if (has_nul_byte(path)) return Error{std::string(k_nul_in_path_text)};
    // Non-blocking, so that opening a pipe returns at once and is then refused.
    UniqueFd fd(open_retrying(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) return last_os_error();
    return read_open_file_bytes(fd.get());
}

Result<std::string> read_open_file_bytes(int fd) {
    if (auto regular = require_regular(fd); !regular) return Error{std::move(regular).error()};
    std::string content;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0)
        reserve_large_text(content, static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return last_os_error();
        }
        if (n == 0) break;
        content.append(buffer, static_cast<std::size_t>(n));
    }
    return content;
}

Result<std::string> read_text_file(const std::filesystem::path& path) {
    auto bytes = read_file_bytes(path);
    if (!bytes) return bytes;
    if (!is_valid_utf8(*bytes)) return Error{"stream did not contain valid UTF-8"};
    return bytes;
}

Result<void> write_file_atomic(const std::filesystem::path& requested, std::string_view content,
                               std::optional<mode_t> exact_mode) {
    if (has_nul_byte(requested)) return Error{std::string(k_nul_in_path_text)};
    std::error_code ec;
    // Write through a symbolic link, as a plain write would, instead of replacing the link.
    std::filesystem::path path = requested;
    if (std::filesystem::is_symlink(requested, ec)) {
        const auto resolved = std::filesystem::weakly_canonical(requested, ec);
        if (!ec) path = resolved;
    }
    remove_stale_temporaries(path);

    static std::atomic<unsigned> counter{0};
    const std::filesystem::path temp =
        path.parent_path() / fill("{}{}-{}", temp_prefix(path), ::getpid(), counter++);
    const mode_t create_mode = exact_mode.value_or(0666);
    UniqueFd fd(open_retrying(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, create_mode));
    if (fd.get() < 0) return last_os_error();

    const auto fail = [&](std::string text) -> Result<void> {
        ::unlink(temp.c_str());
        return Error{std::move(text)};
    };
    struct stat existing {};
    if (exact_mode) {
        if (::fchmod(fd.get(), *exact_mode) != 0) return fail(os_error_text(errno));
    } else if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        ::fchmod(fd.get(), existing.st_mode & 07777);
    }
    if (auto written = write_all(fd.get(), content); !written)
        return fail(std::move(written).error());
    if (::fsync(fd.get()) != 0) return fail(os_error_text(errno));
    if (::close(fd.release()) != 0) return fail(os_error_text(errno));
    if (::rename(temp.c_str(), path.c_str()) != 0) return fail(os_error_text(errno));
    sync_directory(path);
    return {};
}

Result<void> write_file_in_place(const std::filesystem::path& path, std::string_view content) {
    if (has_nul_byte(path)) return Error{std::string(k_nul_in_path_text)};
    // Non-blocking, so that a pipe without a reader is refused instead of waiting; not
    // truncated on opening, since only a regular file may be emptied.
    UniqueFd fd(open_retrying(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666));
    if (fd.get() < 0) {
        // A pipe without a reader answers "No such device or address": say what it is.
        if (errno == ENXIO) return Error{std::string(k_not_regular_text)};
        return last_os_error();
    }
    if (auto written = write_open_file_in_place(fd.get(), content); !written) return written;
    if (::close(fd.release()) != 0) return last_os_error();
    return {};
}

Result<void> write_open_file_in_place(int fd, std::string_view content) {
    if (auto regular = require_regular(fd); !regular) return regular;
    if (auto room = reserve_room(fd, content.size()); !room) return room;
    if (::ftruncate(fd, 0) != 0) return last_os_error();
    if (auto written = write_all(fd, content); !written) return written;
    if (::fsync(fd) != 0) return last_os_error();
    return {};
}

bool has_status(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool ensure_directory(const std::filesystem::path& dir) {
    if (has_status(dir)) return false;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return !ec;
}

// One per path for the life of the process. `depth` and `fd` belong to the thread holding
// `mutex`.
struct FileLock::Entry {
    std::recursive_mutex mutex;
    int depth = 0;
    int fd = -1;
    std::filesystem::path lock_path;
};

FileLock::FileLock(Entry& entry) : m_entry(entry) {
    m_entry.mutex.lock();
    if (m_entry.depth++ > 0) return;
    // The advisory lock belongs to the open file description: taken after the mutex, so only
    // one thread of this process ever waits for it.
    m_entry.fd = open_retrying(m_entry.lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_entry.fd < 0) return;
    while (::flock(m_entry.fd, LOCK_EX) != 0 && errno == EINTR) {
    }
}

FileLock::~FileLock() {
    if (--m_entry.depth == 0 && m_entry.fd >= 0) {
        ::close(m_entry.fd); // releases the advisory lock
        m_entry.fd = -1;
    }
    m_entry.mutex.unlock();
}

std::filesystem::path lock_file_path(const std::filesystem::path& path) {
    std::filesystem::path lock = path;
    lock += ".lock";
    return lock;
}

std::unique_ptr<FileLock> lock_file(const std::filesystem::path& path) {
    static std::mutex registry_mutex;
    static std::map<std::string, std::unique_ptr<FileLock::Entry>> registry;
    std::error_code ec;
    auto key = std::filesystem::absolute(path, ec).lexically_normal().string();
    if (ec) key = path.lexically_normal().string();
    FileLock::Entry* entry;
    {
        std::lock_guard guard(registry_mutex);
        auto& slot = registry[key];
        if (!slot) {
            slot = std::make_unique<FileLock::Entry>();
            slot->lock_path = lock_file_path(key);
        }
        entry = slot.get();
    }
    return std::make_unique<FileLock>(*entry);
}

} // namespace ulvo
