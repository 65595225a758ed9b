// The page's facilities that need no GTK: URL rule, file scope and operations, download names.
#include "shell/page_policy.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <iterator>
#include <system_error>

#include "common/files.hpp"
#include "common/text_format.hpp"
#include "common/utf8.hpp"

namespace ulvo::shell {
namespace fs = std::filesystem;

namespace {

// Spelled out because isalnum depends on the locale; the bytes of non-ASCII UTF-8 characters fall
// outside every range.
bool ascii_word(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Lexical containment after canonicalization: `inner` lies strictly below `outer`.
bool strictly_below(const fs::path& inner, const fs::path& outer) {
    // Compares whole components, not text: "/h/.ulvox" shares the prefix "/h/.ulvo" but differs in
    // its last component, so it is not below it.
    auto a = inner.begin();
    auto b = outer.begin();
    for (; b != outer.end(); ++a, ++b) {
        if (a == inner.end() || *a != *b) return false;
    }
    // The outer path itself does not count, even with a trailing slash, which iterates as one last
    // empty component.
    return a != inner.end() && !a->empty();
}

// Symbolic links of the existing part are resolved by canonicalization; a link still found
// below `root` is dangling, and creating a file through it would land wherever it points.
bool has_dangling_link(const fs::path& resolved, const fs::path& root) {
    fs::path prefix = root;
    // Skips as many components as `root` has without comparing them, so `resolved` must already be
    // known to lie below `root`.
    auto part = resolved.begin();
    for (auto r = root.begin(); r != root.end(); ++r)
        ++part;
    for (; part != resolved.end(); ++part) {
        prefix /= *part;
        struct stat st {};
        // lstat examines the link itself; stat would follow it and report a dangling one as
        // missing.
        if (::lstat(prefix.c_str(), &st) != 0) return false; // nothing exists below a missing part
        if (S_ISLNK(st.st_mode)) return true;
    }
    return false;
}

Result<std::string> text_arg(const Json& args, const char* key) {
    // The order matters: a const Json may be indexed only with a key that is present.
    if (!args.is_object() || !args.contains(key) || !args[key].is_string()) {
        return Error{fill("missing text argument {}", key)};
    }
    return args[key].get<std::string>();
}

bool flag_arg(const Json& args, const char* key) {
    // A missing flag or one of another type counts as false, so "recursive": 1 does not recurse.
    return args.is_object() && args.contains(key) && args[key].is_boolean() &&
           args[key].get<bool>();
}

Error file_error(const fs::path& path, const std::error_code& ec) {
    return Error{fill("{}: {}", path.string(), ec.message())};
}

// Failure is reported through `ec` alone; the array returned with it may be partial, so callers
// check `ec` first.
Json directory_listing(const fs::path& dir, bool recursive, std::error_code& ec) {
    Json entries = Json::array();
    std::vector<fs::directory_entry> found;
    // The error_code forms keep an unreadable directory from throwing, which a range-for could do
    // while advancing.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        found.push_back(*it);
    if (ec) return entries;
    // Directory iteration has no defined order; sorting by name makes the listing repeatable.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.path().filename() < b.path().filename();
    });
    for (const auto& entry : found) {
        // Kept apart from `ec` so that one entry whose status can't be read, such as a dangling
        // link, is listed with isDir false instead of failing the whole listing.
        std::error_code status_ec;
        const bool is_dir = entry.is_directory(status_ec);
        Json item = Json::object();
        // File names may hold any bytes but JSON text must be UTF-8, so a name with invalid bytes
        // is altered here and won't lead back to its file.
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

// A text is taken as its UTF-8 bytes, an array number by number: [72, 105] gives "Hi". One bad
// element refuses the whole array, so nothing is written in part.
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

} // namespace

bool shell_open_allowed(std::string_view url) {
    // The unsigned parameter matters: as signed char, bytes from 0x80 up would be negative and
    // refused as control characters.
    if (std::any_of(url.begin(), url.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; }))
        return false;
    // Matching is case-sensitive, and no prefix begins another, so the first match decides.
    // "tel:5" has 5 characters where 4 + 2 are needed and is refused; "tel:55" passes.
    for (std::string_view prefix : {"mailto:", "tel:", "http://", "https://"}) {
        if (url.substr(0, prefix.size()) != prefix) continue;
        // \w+ then .+: one word character and at least one more character after the prefix
        // (control characters, the only ones "." would not take, are refused above).
        return url.size() >= prefix.size() + 2 && ascii_word(url[prefix.size()]);
    }
    return false;
}

FileScope::FileScope(std::optional<fs::path> home) : m_home(std::move(home)) {}

Result<fs::path> FileScope::confine(std::string_view requested) const {
    const auto refused = [&] {
        return Error{fill("path is outside the allowed scope $HOME/.ulvo/**: {}", requested)};
    };
    // Without a home every path is refused; a relative one would make the scope depend on the
    // process's working directory.
    if (!m_home || !m_home->is_absolute()) return refused();
    // The system would take the path cut at a NUL byte: a shorter, other path.
    if (requested.find('\0') != std::string_view::npos)
        return Error{std::string(k_nul_in_path_text)};
    const fs::path path(requested);
    if (requested.empty() || !path.is_absolute()) return refused();
    std::error_code ec;
    // The weak form accepts parts that don't exist yet, as for a file about to be created. The
    // root is resolved too, since home or .ulvo may itself be a link and both sides must be
    // compared in resolved form.
    const fs::path root = fs::weakly_canonical(*m_home / ".ulvo", ec);
    if (ec) return refused();
    const fs::path resolved = fs::weakly_canonical(path, ec);
    // With home "/h", "/h/.ulvo/../x" resolves to "/h/x" and is refused here.
    if (ec || !strictly_below(resolved.lexically_normal(), root.lexically_normal()))
        return refused();
    if (has_dangling_link(resolved.lexically_normal(), root.lexically_normal())) return refused();
    // Callers must use this path, not the requested text, because the checks were made on the
    // resolved form.
    return resolved;
}

Result<Json> run_file_operation(const FileScope& scope, std::string_view op, const Json& args) {
    // Each operation needs "path", and it is confined before `op` is looked at, so a branch below
    // never sees an unchecked first path.
    auto path_text = text_arg(args, "path");
    if (!path_text) return Error{std::move(path_text).error()};
    auto confined = scope.confine(*path_text);
    if (!confined) return Error{std::move(confined).error()};
    const fs::path& path = *confined;
    std::error_code ec;

    // A path that can't be examined is answered as false, not as an error.
    if (op == "exists") return Json(fs::exists(path, ec));
    if (op == "readFile") {
        auto bytes = read_file_bytes(path);
        if (!bytes) return Error{std::move(bytes).error()};
        Json values = Json::array();
        // Unsigned, so byte 0xFF reaches the page as 255 and not as -1.
        for (unsigned char byte : *bytes)
            values.push_back(byte);
        return values;
    }
    if (op == "readTextFile") {
        auto text = read_text_file(path);
        if (!text) return Error{std::move(text).error()};
        return Json(std::move(*text));
    }
    if (op == "writeFile") {
        // text_arg has already established that `args` is an object.
        if (!args.contains("contents")) return Error{"missing argument contents"};
        auto bytes = bytes_from(args["contents"]);
        if (!bytes) return Error{std::move(bytes).error()};
        if (auto written = write_file_atomic(path, *bytes); !written)
            return Error{std::move(written).error()};
        return Json(nullptr);
    }
    if (op == "readDir") {
        if (!fs::is_directory(path, ec)) return Error{fill("{}: not a directory", path.string())};
        Json listing = directory_listing(path, flag_arg(args, "recursive"), ec);
        if (ec) return file_error(path, ec);
        return listing;
    }
    if (op == "createDir") {
        // Without "recursive" the parent must exist. A directory that is already there is a
        // success either way.
        if (flag_arg(args, "recursive"))
            fs::create_directories(path, ec);
        else
            fs::create_directory(path, ec);
        if (ec) return file_error(path, ec);
        return Json(nullptr);
    }
    if (op == "removeDir") {
        if (!fs::is_directory(fs::symlink_status(path, ec)))
            return Error{fill("{}: not a directory", path.string())};
        // Plain remove fails on a directory that isn't empty; remove_all deletes links inside the
        // tree without following them.
        if (flag_arg(args, "recursive"))
            fs::remove_all(path, ec);
        else
            fs::remove(path, ec);
        if (ec) return file_error(path, ec);
        return Json(nullptr);
    }
    if (op == "removeFile") {
        // fs::remove would also delete an empty directory, so directories are turned away first.
        if (fs::is_directory(fs::symlink_status(path, ec)))
            return Error{fill("{}: is a directory", path.string())};
        // fs::remove reports a missing file by returning false with no error; this turns it into
        // one the page can see.
        if (!fs::remove(path, ec) && !ec)
            ec = std::make_error_code(std::errc::no_such_file_or_directory);
        if (ec) return file_error(path, ec);
        return Json(nullptr);
    }
    if (op == "copyFile" || op == "rename") {
        auto other_text = text_arg(args, op == "copyFile" ? "destination" : "newPath");
        if (!other_text) return Error{std::move(other_text).error()};
        // The second path passes the same check, or a copy or move could leave the scope.
        auto other = scope.confine(*other_text);
        if (!other) return Error{std::move(other).error()};
        // Without overwrite_existing a copy onto an existing file would fail, whereas rename
        // replaces one by itself.
        if (op == "copyFile")
            fs::copy_file(path, *other, fs::copy_options::overwrite_existing, ec);
        else
            fs::rename(path, *other, ec);
        if (ec) return file_error(path, ec);
        return Json(nullptr);
    }
    return Error{fill("unknown file operation {}", op)};
}

fs::path download_target(const fs::path& directory, std::string_view suggested) {
    // Both separators count: a name from the page may have been made on any system.
    const std::size_t cut = suggested.find_last_of("/\\");
    // "C:\docs\a.txt" gives "a.txt"; a name ending in a separator leaves nothing and becomes
    // "download" below.
    std::string name(cut == std::string_view::npos ? suggested : suggested.substr(cut + 1));
    name.erase(std::remove_if(name.begin(), name.end(),
                              [](unsigned char c) { return c < 0x20 || c == 0x7f; }),
               name.end());
    // Tested after the control characters are gone, since removing one from between two dots
    // leaves "..".
    if (name.empty() || name == "." || name == "..") name = "download";
    const fs::path plain(name);
    // The number goes before the last extension ("a.tar.gz" -> "a.tar (1).gz"); a leading dot
    // belongs to the stem (".profile" -> ".profile (1)").
    const std::string stem = plain.stem().string();
    const std::string extension = plain.extension().string();
    fs::path candidate = directory / plain;
    std::error_code ec;
    // symlink_status counts a dangling link as taken. Each candidate is built from the original
    // stem, so "a (1).gz" is followed by "a (2).gz", not "a (1) (1).gz". A status error ends the
    // search.
    for (int n = 1; fs::exists(fs::symlink_status(candidate, ec)); ++n) {
        candidate = directory / (stem + " (" + std::to_string(n) + ")" + extension);
    }
    return candidate;
}

Result<fs::path> reserve_download_target(const fs::path& directory, std::string_view suggested) {
    // Each retry finds the name just lost as existing and moves to another number; errors other
    // than EEXIST, such as a missing directory, end the loop.
    for (;;) {
        const fs::path candidate = download_target(directory, suggested);
        // O_EXCL makes the existence check and the creation one step, so of two callers with the
        // same candidate one gets EEXIST.
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            // The empty file stays in place, which is what keeps the name taken for later calls.
            return candidate;
        }
        // Taken since the name was chosen: choose again.
        if (errno != EEXIST) return Error{os_error_text(errno)};
    }
}

std::string reply_text(const Result<bridge::Answer>& outcome) {
    return bridge::envelope_text(outcome);
}

} // namespace ulvo::shell
