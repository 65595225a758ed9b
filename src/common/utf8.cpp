// UTF-8 validation, lossy decoding and trimming.
#include "common/utf8.hpp"

#include <cstdint>
#include <cstring>

namespace ulvo {
namespace {

constexpr std::string_view k_replacement = "\xEF\xBF\xBD";

// Length of the valid sequence starting at `i`, or 0 with `bad` set to the length of the
// maximal subpart (at least 1) that must be replaced.
std::size_t valid_sequence(std::string_view s, std::size_t i, std::size_t& bad) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    bad = 1;
    if (lead < 0x80) return 1;
    std::size_t need;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the first continuation byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        if (lead == 0xE0) lo = 0xA0;
        if (lead == 0xED) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        if (lead == 0xF0) lo = 0x90;
        if (lead == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    for (std::size_t k = 1; k <= need; ++k) {
        if (i + k >= s.size()) {
            bad = k;
            return 0;
        }
        const unsigned char c = byte(i + k);
        const bool ok = (k == 1) ? (c >= lo && c <= hi) : (c >= 0x80 && c <= 0xBF);
        if (!ok) {
            bad = k;
            return 0;
        }
    }
    return need + 1;
}

bool all_ascii_8(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    return (word & 0x8080808080808080ULL) == 0;
}

} // namespace

bool is_valid_utf8(std::string_view bytes) {
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        if (i + 8 <= n && all_ascii_8(bytes.data() + i)) {
            i += 8;
            continue;
        }
        std::size_t bad;
        const std::size_t len = valid_sequence(bytes, i, bad);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

std::string decode_utf8_lossy(std::string_view bytes) {
    if (is_valid_utf8(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + 8);
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t bad;
        const std::size_t len = valid_sequence(bytes, i, bad);
        if (len == 0) {
            out.append(k_replacement);
            i += bad;
        } else {
            out.append(bytes.substr(i, len));
            i += len;
        }
    }
    return out;
}

namespace {

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// Decodes the character starting at i (text is valid UTF-8 where it matters; a stray byte
// decodes as itself and is never white space).
char32_t decode_at(std::string_view s, std::size_t i, std::size_t& len) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = b(i);
    std::size_t bad;
    len = valid_sequence(s, i, bad);
    if (len == 0) {
        len = 1;
        return 0xFFFFFFFF;
    }
    switch (len) {
    case 1: return lead;
    case 2: return char32_t(lead & 0x1F) << 6 | (b(i + 1) & 0x3F);
    case 3: return char32_t(lead & 0x0F) << 12 | char32_t(b(i + 1) & 0x3F) << 6 | (b(i + 2) & 0x3F);
    default:
        return char32_t(lead & 0x07) << 18 | char32_t(b(i + 1) & 0x3F) << 12 |
               char32_t(b(i + 2) & 0x3F) << 6 | (b(i + 3) & 0x3F);
    }
}

} // namespace

std::string_view trim_unicode_whitespace(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t len;
        if (!is_white_space(decode_at(text, start, len))) break;
        start += len;
    }
    std::size_t end = text.size();
    while (end > start) {
        // Step back to the start of the last character.
        std::size_t begin = end - 1;
        while (begin > start && (static_cast<unsigned char>(text[begin]) & 0xC0) == 0x80 &&
               end - begin < 4)
            --begin;
        std::size_t len;
        const char32_t c = decode_at(text, begin, len);
        if (begin + len != end || !is_white_space(c)) break;
        end = begin;
    }
    return text.substr(start, end - start);
}

} // namespace ulvo
