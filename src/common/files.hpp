// Whole-file reading and the one writer of every file the application owns.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <mutex>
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

// The whole file as bytes.
Result<std::string> read_file_bytes(const std::filesystem::path& path);
// The whole file as UTF-8 text; other bytes are an error, never replaced.
Result<std::string> read_text_file(const std::filesystem::path& path);

// Replaces the file's content all at once: a temporary file in the same directory is
// written, flushed and renamed over the target, so no reader ever sees half a file and a
// crash leaves the old content. A new file gets `mode` (less the umask); a replaced file
// keeps its mode unless `exact_mode` forces one (files holding secrets).
Result<void> write_file_atomic(const std::filesystem::path& path, std::string_view content,
                               std::optional<mode_t> exact_mode = std::nullopt);

// Whether the path's status can be queried (links followed): the "is it there" test of the stores.
bool has_status(const std::filesystem::path& path);

// Creates the directory with all missing parents when its status cannot be queried; a failure
// is left to the file operation that follows. Answers whether it was created now.
bool ensure_directory(const std::filesystem::path& dir);

// Serializes everything this process does to one file: hold it around a read-change-write.
// Recursive, because the writer takes it too.
std::unique_lock<std::recursive_mutex> lock_file(const std::filesystem::path& path);

} // namespace ulvo
