// The page key: made from the kernel's random bytes, written into the start-up script, checked
// on every post.
#include "shell_rules/page_key.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstdlib>

namespace ulvo::shell_rules {

std::string new_page_key() {
    unsigned char bytes[16];
    std::size_t filled = 0;
    while (filled < sizeof bytes) {
        const ssize_t n = ::getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (n < 0 && errno == EINTR) continue;
        // Without random bytes no key can keep the frames out: no page may run unguarded.
        if (n <= 0) std::abort();
        filled += static_cast<std::size_t>(n);
    }
    static constexpr char k_digits[] = "0123456789abcdef";
    std::string key;
    for (const unsigned char byte : bytes) {
        key += k_digits[byte >> 4];
        key += k_digits[byte & 0x0f];
    }
    return key;
}

std::string with_page_key(std::string script, std::string_view key) {
    for (std::size_t at = script.find(k_page_key_marker); at != std::string::npos;
         at = script.find(k_page_key_marker, at + key.size()))
        script.replace(at, k_page_key_marker.size(), key);
    return script;
}

bool is_page_key(std::string_view given, std::string_view key) {
    if (key.empty() || given.size() != key.size()) return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < key.size(); ++i)
        difference |= static_cast<unsigned char>(given[i] ^ key[i]);
    return difference == 0;
}

} // namespace ulvo::shell_rules
