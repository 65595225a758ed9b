// The page's rules that need no GTK: the shell-open rule, the file scope, the reply envelope.
#include "shell_rules/page_policy.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <system_error>

#include "common/files.hpp"
#include "common/text_format.hpp"

namespace ulvo::shell_rules {
namespace fs = std::filesystem;

namespace {

bool ascii_word(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Lexical containment after canonicalization: `inner` lies strictly below `outer`.
bool strictly_below(const fs::path& inner, const fs::path& outer) {
    auto a = inner.begin();
    auto b = outer.begin();
    for (; b != outer.end(); ++a, ++b) {
        if (a == inner.end() || *a != *b) return false;
    }
    return a != inner.end() && !a->empty();
}

// Symbolic links of the existing part are resolved by canonicalization; a link still found
// below `root` is dangling, and creating a file through it would land wherever it points.
bool has_dangling_link(const fs::path& resolved, const fs::path& root) {
    fs::path prefix = root;
    auto part = resolved.begin();
    for (auto r = root.begin(); r != root.end(); ++r)
        ++part;
    for (; part != resolved.end(); ++part) {
        prefix /= *part;
        struct stat st {};
        if (::lstat(prefix.c_str(), &st) != 0) return false; // nothing exists below a missing part
        if (S_ISLNK(st.st_mode)) return true;
    }
    return false;
}

} // namespace

bool shell_open_allowed(std::string_view url) {
    if (std::any_of(url.begin(), url.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; }))
        return false;
    for (std::string_view prefix : {"mailto:", "tel:", "http://", "https://"}) {
        if (url.substr(0, prefix.size()) != prefix) continue;
        // \w+ then .+: one word character and at least one more character after the prefix
        // (control characters, the only ones "." would not take, are refused above).
        return url.size() >= prefix.size() + 2 && ascii_word(url[prefix.size()]);
    }
    return false;
}

NavigationChoice navigation_choice(std::string_view uri, bool new_window, bool user_gesture) {
    constexpr std::string_view k_own_schemes[] = {"app:", "about:", "blob:", "data:"};
    const bool own = std::any_of(std::begin(k_own_schemes), std::end(k_own_schemes),
                                 [&](std::string_view scheme) { return uri.starts_with(scheme); });
    if (own && !new_window) return NavigationChoice::show;
    return user_gesture ? NavigationChoice::open_outside : NavigationChoice::drop;
}

FileScope::FileScope(std::optional<fs::path> home) : m_home(std::move(home)) {}

std::string outside_scope_text(std::string_view requested) {
    return fill("path is outside the allowed scope $HOME/.ulvo/**: {}", requested);
}

Result<ScopedPath> FileScope::locate(std::string_view requested) const {
    const auto refused = [&] { return Error{outside_scope_text(requested)}; };
    if (!m_home || !m_home->is_absolute()) return refused();
    // The system would take the path cut at a NUL byte: a shorter, other path.
    if (requested.find('\0') != std::string_view::npos)
        return Error{std::string(k_nul_in_path_text)};
    const fs::path path(requested);
    if (requested.empty() || !path.is_absolute()) return refused();
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(*m_home / ".ulvo", ec).lexically_normal();
    if (ec) return refused();
    const fs::path resolved = fs::weakly_canonical(path, ec).lexically_normal();
    if (ec || !strictly_below(resolved, root)) return refused();
    if (has_dangling_link(resolved, root)) return refused();
    // A trailing separator leaves an empty last part, which names nothing to open.
    fs::path below = resolved.lexically_relative(root);
    if (!below.has_filename()) below = below.parent_path();
    return ScopedPath{root, below};
}

std::string reply_text(const Result<bridge::Answer>& outcome) {
    return bridge::envelope_text(outcome);
}

} // namespace ulvo::shell_rules
