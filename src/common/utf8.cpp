// UTF-8 validation, lossy decoding and trimming.
#include "common/utf8.hpp"

#include <cstdint>
#include <cstring>

#include "common/cpu_features.hpp"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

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
    unsigned char lo = 0x80, hi = 0xBF; // allowed range of the first continuation byte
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

bool is_valid_utf8_scalar(std::string_view bytes) {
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

#if defined(__x86_64__) && defined(__GNUC__)
#define ULVO_UTF8_AVX2 1

// Thirty-two bytes at a time, after Keiser and Lemire, "Validating UTF-8 In Less Than One
// Instruction Per Byte" (2021): three table lookups on nibbles of each byte and of the byte
// before it classify every pair of neighbours; a continuation byte that a lead two or three
// places back asks for is the only class that is allowed. Korean text is three-byte sequences
// throughout, which a byte-at-a-time walk takes one branchy step at a time.
namespace avx2 {

// Error classes of a byte pair (previous, current).
constexpr std::uint8_t too_short = 1 << 0;  // lead or ASCII after a lead
constexpr std::uint8_t too_long = 1 << 1;   // continuation after ASCII
constexpr std::uint8_t overlong_3 = 1 << 2; // E0 80..9F
constexpr std::uint8_t too_large = 1 << 3;  // F4 90..BF, F5..FF
constexpr std::uint8_t surrogate = 1 << 4;  // ED A0..BF
constexpr std::uint8_t overlong_2 = 1 << 5; // C0, C1
constexpr std::uint8_t too_large_1000 = 1 << 6;
constexpr std::uint8_t overlong_4 = 1 << 6; // F0 80..8F
constexpr std::uint8_t two_conts = 1 << 7;  // continuation after continuation
constexpr std::uint8_t carry = too_short | too_long | two_conts;

__attribute__((target("avx2"))) inline __m256i
table(std::uint8_t t0, std::uint8_t t1, std::uint8_t t2, std::uint8_t t3, std::uint8_t t4,
      std::uint8_t t5, std::uint8_t t6, std::uint8_t t7, std::uint8_t t8, std::uint8_t t9,
      std::uint8_t t10, std::uint8_t t11, std::uint8_t t12, std::uint8_t t13, std::uint8_t t14,
      std::uint8_t t15) {
    const auto c = [](std::uint8_t v) { return static_cast<char>(v); };
    return _mm256_setr_epi8(c(t0), c(t1), c(t2), c(t3), c(t4), c(t5), c(t6), c(t7), c(t8), c(t9),
                            c(t10), c(t11), c(t12), c(t13), c(t14), c(t15), c(t0), c(t1), c(t2),
                            c(t3), c(t4), c(t5), c(t6), c(t7), c(t8), c(t9), c(t10), c(t11), c(t12),
                            c(t13), c(t14), c(t15));
}

// The 32 bytes ending `n` bytes before the end of `input`, continuing from `previous`.
template <int n>
__attribute__((target("avx2"))) inline __m256i before(__m256i input, __m256i previous) {
    return _mm256_alignr_epi8(input, _mm256_permute2x128_si256(previous, input, 0x21), 16 - n);
}

__attribute__((target("avx2"))) inline __m256i high_nibbles(__m256i v) {
    return _mm256_and_si256(_mm256_srli_epi16(v, 4), _mm256_set1_epi8(0x0F));
}

struct State {
    __m256i error;
    __m256i previous;
    __m256i previous_incomplete;
};

__attribute__((target("avx2"))) inline void check_block(State& s, __m256i input) {
    if (_mm256_movemask_epi8(input) == 0) {
        // All ASCII: only a sequence left open by the block before can be wrong here.
        s.error = _mm256_or_si256(s.error, s.previous_incomplete);
        s.previous_incomplete = _mm256_setzero_si256();
        s.previous = input;
        return;
    }
    const __m256i first_high = table(
        too_long, too_long, too_long, too_long, too_long, too_long, too_long, too_long, two_conts,
        two_conts, two_conts, two_conts, too_short | overlong_2, too_short,
        too_short | overlong_3 | surrogate, too_short | too_large | too_large_1000 | overlong_4);
    const __m256i first_low =
        table(carry | overlong_3 | overlong_2 | overlong_4, carry | overlong_2, carry, carry,
              carry | too_large, carry | too_large | too_large_1000,
              carry | too_large | too_large_1000, carry | too_large | too_large_1000,
              carry | too_large | too_large_1000, carry | too_large | too_large_1000,
              carry | too_large | too_large_1000, carry | too_large | too_large_1000,
              carry | too_large | too_large_1000, carry | too_large | too_large_1000 | surrogate,
              carry | too_large | too_large_1000, carry | too_large | too_large_1000);
    const __m256i second_high = table(
        too_short, too_short, too_short, too_short, too_short, too_short, too_short, too_short,
        too_long | overlong_2 | two_conts | overlong_3 | too_large_1000 | overlong_4,
        too_long | overlong_2 | two_conts | overlong_3 | too_large,
        too_long | overlong_2 | two_conts | surrogate | too_large,
        too_long | overlong_2 | two_conts | surrogate | too_large, too_short, too_short, too_short,
        too_short);
    const __m256i prev1 = before<1>(input, s.previous);
    const __m256i special = _mm256_and_si256(
        _mm256_and_si256(
            _mm256_shuffle_epi8(first_high, high_nibbles(prev1)),
            _mm256_shuffle_epi8(first_low, _mm256_and_si256(prev1, _mm256_set1_epi8(0x0F)))),
        _mm256_shuffle_epi8(second_high, high_nibbles(input)));
    // Bit 7 where a lead two bytes back (E0..) or three bytes back (F0..) wants this continuation.
    const __m256i third = _mm256_subs_epu8(before<2>(input, s.previous), _mm256_set1_epi8(0x60));
    const __m256i fourth = _mm256_subs_epu8(before<3>(input, s.previous), _mm256_set1_epi8(0x70));
    const __m256i wanted =
        _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(char(0x80)));
    s.error = _mm256_or_si256(s.error, _mm256_xor_si256(wanted, special));
    // A lead in the last three bytes whose sequence runs past this block.
    const __m256i open_limit = _mm256_setr_epi8(
        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
        -1, -1, -1, -1, -1, -1, char(0xF0 - 1), char(0xE0 - 1), char(0xC0 - 1));
    s.previous_incomplete = _mm256_subs_epu8(input, open_limit);
    s.previous = input;
}

__attribute__((target("avx2"))) bool is_valid(std::string_view bytes) {
    State s{_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256()};
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    for (; i + 32 <= n; i += 32)
        check_block(s, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes.data() + i)));
    // The rest, padded with NUL bytes: a sequence left open at the end meets a NUL and fails.
    alignas(32) char last[32] = {};
    std::memcpy(last, bytes.data() + i, n - i);
    check_block(s, _mm256_load_si256(reinterpret_cast<const __m256i*>(last)));
    s.error = _mm256_or_si256(s.error, s.previous_incomplete);
    return _mm256_testz_si256(s.error, s.error) != 0;
}

} // namespace avx2
#endif

} // namespace

bool is_valid_utf8(std::string_view bytes) {
#if ULVO_UTF8_AVX2
    if (has_avx2()) return avx2::is_valid(bytes);
#endif
    return is_valid_utf8_scalar(bytes);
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
    case 1:
        return lead;
    case 2:
        return char32_t(lead & 0x1F) << 6 | (b(i + 1) & 0x3F);
    case 3:
        return char32_t(lead & 0x0F) << 12 | char32_t(b(i + 1) & 0x3F) << 6 | (b(i + 2) & 0x3F);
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
