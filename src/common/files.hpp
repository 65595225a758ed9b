// Whole-file reading, the writers of owned and user files, and the per-file locks.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace ulvo {

// The operating system's description of an errno value, as file errors are answered.
std::string os_error_text(int error_number);

// Paths reach the system as C strings, where a NUL byte would end the path early and name
// another file: such a path is refused with this text by every function here.
inline constexpr std::string_view k_nul_in_path_text = "file name contained an unexpected NUL byte";
bool has_nul_byte(const std::filesystem::path& path);

// Reading a pipe would wait for ever and a device may never end: only regular files are read
// (and written in place), other kinds are refused with this text (a directory with the
// system's own).
inline constexpr std::string_view k_not_regular_text = "Not a regular file";

// The whole file as bytes.
Result<std::string> read_file_bytes(const std::filesystem::path& path);
// The whole file as UTF-8 text; other bytes are an error, never replaced.
Result<std::string> read_text_file(const std::filesystem::path& path);

// Replaces a file the application owns all at once: a temporary file in the same directory is
// written, flushed and renamed over the target, and the directory is synced, so no reader ever
// sees half a file and a crash leaves the old content. Temporary files of this target left by
// writers that died are removed first. A new file gets `mode` (less the umask); a replaced
// file keeps its mode unless `exact_mode` forces one (files holding secrets).
Result<void> write_file_atomic(const std::filesystem::path& requested, std::string_view content,
                               std::optional<mode_t> exact_mode = std::nullopt);

// Writes a user's file as a plain write does: the file is opened for writing (created with
// 0666 less the umask when missing), emptied and written, so whatever a plain write refuses
// stays refused and the file keeps its inode, mode, owner and hard links. A target that is not
// a regular file is refused and left as it is.
Result<void> write_file_in_place(const std::filesystem::path& path, std::string_view content);

// The same two from a descriptor the caller opened and closes, for callers that reach the file
// through an opened folder rather than by path (read: opened O_RDONLY | O_NONBLOCK; write:
// O_WRONLY | O_NONBLOCK, not truncated, so that only a regular file is ever emptied).
Result<std::string> read_open_file_bytes(int fd);
Result<void> write_open_file_in_place(int fd, std::string_view content);

// Whether the path's status can be queried (links followed): the "is it there" test of the stores.
bool has_status(const std::filesystem::path& path);

// Creates the directory with all missing parents when its status cannot be queried; a failure
// is left to the file operation that follows. Answers whether it was created now.
bool ensure_directory(const std::filesystem::path& dir);

// Held around a read-change-write of a file the application owns: one holder at a time in
// this process (a mutex per path) and across processes (an advisory lock on "<name>.lock"
// beside the file, which stays in place), so the application, ulvo-invoke and anything else
// honouring the lock never lose each other's changes. Recursive within one thread.
class FileLock {
  public:
    struct Entry;
    explicit FileLock(Entry& entry);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

  private:
    Entry& m_entry;
};

// Any thread. Blocks until the lock is held. When the lock file cannot be opened (say, a
// directory that does not exist), only the in-process part is held: the operation that
// follows then fails on its own.
[[nodiscard]] std::unique_ptr<FileLock> lock_file(const std::filesystem::path& path);

// The lock file that lock_file(path) holds.
std::filesystem::path lock_file_path(const std::filesystem::path& path);

} // namespace ulvo
