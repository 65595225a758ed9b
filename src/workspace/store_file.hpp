// The list a change to a JSON store starts from, with any file it cannot use kept aside.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "common/files.hpp"
#include "common/result.hpp"
#include "common/utf8.hpp"
#include "workspace/records.hpp"

namespace ulvo::workspace {

// Moves the file to "<name>.unreadable-<UTC YYYYMMDDTHHMMSSZ>" beside it, adding "-2", "-3"...
// when that name is taken, and answers the new path. Call it holding lock_file(path).
Result<std::filesystem::path> keep_aside(const std::filesystem::path& path,
                                         std::chrono::system_clock::time_point now);

// A store file whose content cannot become a list: a regular file is kept aside so the change
// can start over from an empty list; anything else (a directory, a device) answers `problem`
// and the change writes nothing.
Result<void> keep_aside_unusable(const std::filesystem::path& path, std::string problem);

enum class OnReadFailure {
    report,     // answer the file system's text and write nothing
    keep_aside, // keep the file aside and start from an empty list
};

// The list a change starts from, for a store file whose status could be queried. Text that is
// not a list of records is kept aside (see keep_aside_unusable), an empty or blank file too: it
// may be one that another writer, holding no lock, has just emptied and is writing again. A
// read failure, bytes that are not UTF-8 included, is answered or kept aside as
// `on_read_failure` says. Call it holding lock_file(path).
template <class Record>
Result<std::vector<Record>> load_for_change(const std::filesystem::path& path,
                                            OnReadFailure on_read_failure) {
    auto bytes = read_file_bytes(path);
    if (!bytes) {
        if (on_read_failure == OnReadFailure::report) return Error{std::move(bytes).error()};
        if (auto kept = keep_aside_unusable(path, bytes.error()); !kept)
            return Error{std::move(kept).error()};
        return std::vector<Record>{};
    }
    std::string problem = "stream did not contain valid UTF-8";
    if (is_valid_utf8(*bytes)) {
        auto list = read_list<Record>(*bytes);
        if (list) return list;
        problem = std::move(list).error();
    } else if (on_read_failure == OnReadFailure::report) {
        // Bytes that are not text are a read failure, answered like any other.
        return Error{std::move(problem)};
    }
    if (auto kept = keep_aside_unusable(path, std::move(problem)); !kept)
        return Error{std::move(kept).error()};
    return std::vector<Record>{};
}

} // namespace ulvo::workspace
