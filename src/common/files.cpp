// File reading, the atomic writer and the per-file locks.
#include "common/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>

#include "common/text_format.hpp"
#include "common/utf8.hpp"

namespace ulvo {
namespace {

class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

Error last_os_error() { return Error{os_error_text(errno)}; }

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
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return last_os_error();
    std::string content;
    struct stat st {};
    if (::fstat(fd.get(), &st) == 0 && st.st_size > 0) content.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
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
    auto lock = lock_file(requested);
    std::error_code ec;
    // Write through a symbolic link, as a plain write would, instead of replacing the link.
    std::filesystem::path path = requested;
    if (std::filesystem::is_symlink(requested, ec)) {
        const auto resolved = std::filesystem::weakly_canonical(requested, ec);
        if (!ec) path = resolved;
    }

    static std::atomic<unsigned> counter{0};
    const std::filesystem::path temp =
        path.parent_path() / fill(".{}.tmp-{}-{}", path.filename().string(), ::getpid(), counter++);
    const mode_t create_mode = exact_mode.value_or(0666);
    Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, create_mode));
    if (fd.get() < 0) return last_os_error();

    const auto fail = [&](int error_number) -> Result<void> {
        ::unlink(temp.c_str());
        return Error{os_error_text(error_number)};
    };
    struct stat existing {};
    if (exact_mode) {
        if (::fchmod(fd.get(), *exact_mode) != 0) return fail(errno);
    } else if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        ::fchmod(fd.get(), existing.st_mode & 07777);
    }
    const char* data = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t n = ::write(fd.get(), data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errno);
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fsync(fd.get()) != 0) return fail(errno);
    if (::close(fd.release()) != 0) return fail(errno);
    if (::rename(temp.c_str(), path.c_str()) != 0) return fail(errno);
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

std::unique_lock<std::recursive_mutex> lock_file(const std::filesystem::path& path) {
    static std::mutex registry_mutex;
    static std::map<std::string, std::unique_ptr<std::recursive_mutex>> registry;
    std::error_code ec;
    auto key = std::filesystem::absolute(path, ec).lexically_normal().string();
    if (ec) key = path.lexically_normal().string();
    std::recursive_mutex* mutex;
    {
        std::lock_guard guard(registry_mutex);
        auto& slot = registry[key];
        if (!slot) slot = std::make_unique<std::recursive_mutex>();
        mutex = slot.get();
    }
    return std::unique_lock(*mutex);
}

} // namespace ulvo
