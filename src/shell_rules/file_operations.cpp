// The page's file access, confined to the file scope: $HOME/.ulvo and what lies below it.
#include "shell_rules/file_operations.hpp"

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <vector>

#include "common/files.hpp"
#include "common/text_format.hpp"
#include "common/utf8.hpp"

namespace ulvo::shell_rules::files {
namespace fs = std::filesystem;

namespace {

Error file_error(const fs::path& path, const std::error_code& ec) {
    return Error{fill("{}: {}", path.string(), ec.message())};
}

Json directory_listing(const fs::path& dir, bool recursive, std::error_code& ec) {
    Json entries = Json::array();
    std::vector<fs::directory_entry> found;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        found.push_back(*it);
    if (ec) return entries;
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.path().filename() < b.path().filename();
    });
    for (const auto& entry : found) {
        std::error_code status_ec;
        const bool is_dir = entry.is_directory(status_ec);
        Json item = Json::object();
        item["name"] = decode_utf8_lossy(entry.path().filename().string());
        item["path"] = decode_utf8_lossy(entry.path().string());
        item["isDir"] = is_dir;
        // Only real directories are descended into: a link inside the scope may point out of it.
        if (recursive && is_dir && !entry.is_symlink(status_ec)) {
            item["children"] = directory_listing(entry.path(), true, ec);
            if (ec) return entries;
        }
        entries.push_back(std::move(item));
    }
    return entries;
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

Result<void> done_or(const fs::path& path, const std::error_code& ec) {
    if (ec) return file_error(path, ec);
    return {};
}

} // namespace

Result<bool> exists(PageHost& host, const std::string& path) {
    auto confined = host.file_scope().confine(path);
    if (!confined) return Error{std::move(confined).error()};
    std::error_code ec;
    return fs::exists(*confined, ec);
}

Result<Json> read_file(PageHost& host, const std::string& path) {
    auto confined = host.file_scope().confine(path);
    if (!confined) return Error{std::move(confined).error()};
    auto bytes = read_file_bytes(*confined);
    if (!bytes) return Error{std::move(bytes).error()};
    Json values = Json::array();
    for (unsigned char byte : *bytes)
        values.push_back(byte);
    return values;
}

Result<std::string> read_text_file(PageHost& host, const std::string& path) {
    auto confined = host.file_scope().confine(path);
    if (!confined) return Error{std::move(confined).error()};
    return ulvo::read_text_file(*confined);
}

Result<void> write_file(PageHost& host, const std::string& path, const Json& contents) {
    auto confined = host.file_scope().confine(path);
    if (!confined) return Error{std::move(confined).error()};
    auto bytes = bytes_from(contents);
    if (!bytes) return Error{std::move(bytes).error()};
    // The user's own file, written as a plain write would (see write_file_in_place).
    return write_file_in_place(*confined, *bytes);
}

Result<Json> read_dir(PageHost& host, const std::string& path, std::optional<bool> recursive) {
    auto confined = host.file_scope().confine(path);
    if (!confined) return Error{std::move(confined).error()};
    std::error_code ec;
    if (!fs::is_directory(*confined, ec))
        return Error{fill("{}: not a directory", confined->string())};
    Json listing = directory_listing(*confined, recursive.value_or(false), ec);
    if (ec) return file_error(*confined, ec);
    return listing;
}

Result<void> create_dir(PageHost& host, const std::string& path, std::optional<bool> recursive) {
    auto confined = host.file_scope().confine(path);
    if (!confined) return Error{std::move(confined).error()};
    std::error_code ec;
    if (recursive.value_or(false))
        fs::create_directories(*confined, ec);
    else
        fs::create_directory(*confined, ec);
    return done_or(*confined, ec);
}

Result<void> remove_dir(PageHost& host, const std::string& path, std::optional<bool> recursive) {
    auto confined = host.file_scope().confine(path);
    if (!confined) return Error{std::move(confined).error()};
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(*confined, ec)))
        return Error{fill("{}: not a directory", confined->string())};
    if (recursive.value_or(false))
        fs::remove_all(*confined, ec);
    else
        fs::remove(*confined, ec);
    return done_or(*confined, ec);
}

Result<void> remove_file(PageHost& host, const std::string& path) {
    auto confined = host.file_scope().confine(path);
    if (!confined) return Error{std::move(confined).error()};
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(*confined, ec)))
        return Error{fill("{}: is a directory", confined->string())};
    if (!fs::remove(*confined, ec) && !ec)
        ec = std::make_error_code(std::errc::no_such_file_or_directory);
    return done_or(*confined, ec);
}

Result<void> copy_file(PageHost& host, const std::string& path, const std::string& destination) {
    auto from = host.file_scope().confine(path);
    if (!from) return Error{std::move(from).error()};
    auto to = host.file_scope().confine(destination);
    if (!to) return Error{std::move(to).error()};
    std::error_code ec;
    fs::copy_file(*from, *to, fs::copy_options::overwrite_existing, ec);
    return done_or(*from, ec);
}

Result<void> rename(PageHost& host, const std::string& path, const std::string& new_path) {
    auto from = host.file_scope().confine(path);
    if (!from) return Error{std::move(from).error()};
    auto to = host.file_scope().confine(new_path);
    if (!to) return Error{std::move(to).error()};
    std::error_code ec;
    fs::rename(*from, *to, ec);
    return done_or(*from, ec);
}

} // namespace ulvo::shell_rules::files
