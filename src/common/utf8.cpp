// UTF-8 validation, lossy decoding and trimming.
#include "common/utf8.hpp"

#include <algorithm>
#include <array>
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
    // The allowed range of the first continuation byte.
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;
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
#define ULVO_UTF8_SIMD 1

// Many bytes at a time, after Keiser and Lemire, "Validating UTF-8 In Less Than One Instruction
// Per Byte" (2021): three table lookups on nibbles of each byte and of the byte before it
// classify every pair of neighbours; a continuation byte that a lead two or three places back
// asks for is the only class that is allowed. Korean text is three-byte sequences throughout,
// which a byte-at-a-time walk takes one branchy step at a time.
namespace nibble_tables {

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
constexpr std::uint8_t large = carry | too_large | too_large_1000;

using Table = std::array<std::uint8_t, 16>;

// By the high nibble of the previous byte.
alignas(16) constexpr Table first_high = {too_long,
                                          too_long,
                                          too_long,
                                          too_long,
                                          too_long,
                                          too_long,
                                          too_long,
                                          too_long,
                                          two_conts,
                                          two_conts,
                                          two_conts,
                                          two_conts,
                                          too_short | overlong_2,
                                          too_short,
                                          too_short | overlong_3 | surrogate,
                                          too_short | too_large | too_large_1000 | overlong_4};
// By the low nibble of the previous byte.
alignas(16) constexpr Table first_low = {carry | overlong_3 | overlong_2 | overlong_4,
                                         carry | overlong_2,
                                         carry,
                                         carry,
                                         carry | too_large,
                                         large,
                                         large,
                                         large,
                                         large,
                                         large,
                                         large,
                                         large,
                                         large,
                                         large | surrogate,
                                         large,
                                         large};
// By the high nibble of the current byte.
alignas(16) constexpr Table second_high = {
    too_short,
    too_short,
    too_short,
    too_short,
    too_short,
    too_short,
    too_short,
    too_short,
    too_long | overlong_2 | two_conts | overlong_3 | too_large_1000 | overlong_4,
    too_long | overlong_2 | two_conts | overlong_3 | too_large,
    too_long | overlong_2 | two_conts | surrogate | too_large,
    too_long | overlong_2 | two_conts | surrogate | too_large,
    too_short,
    too_short,
    too_short,
    too_short};

// Subtracted with saturation from the last bytes of a block: what is left marks a lead whose
// sequence runs past the block. The bytes before them never do.
template <std::size_t width>
constexpr std::array<std::uint8_t, width> open_limit = [] {
    std::array<std::uint8_t, width> limit{};
    limit.fill(0xFF);
    limit[width - 3] = 0xF0 - 1;
    limit[width - 2] = 0xE0 - 1;
    limit[width - 1] = 0xC0 - 1;
    return limit;
}();

} // namespace nibble_tables

namespace avx2 {
using namespace nibble_tables;

__attribute__((target("avx2"))) inline __m256i lanes(const Table& t) {
    return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(t.data())));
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
    const __m256i prev1 = before<1>(input, s.previous);
    const __m256i special = _mm256_and_si256(
        _mm256_and_si256(
            _mm256_shuffle_epi8(lanes(first_high), high_nibbles(prev1)),
            _mm256_shuffle_epi8(lanes(first_low), _mm256_and_si256(prev1, _mm256_set1_epi8(0x0F)))),
        _mm256_shuffle_epi8(lanes(second_high), high_nibbles(input)));
    // Bit 7 where a lead two bytes back (E0..) or three bytes back (F0..) wants this continuation.
    const __m256i third = _mm256_subs_epu8(before<2>(input, s.previous), _mm256_set1_epi8(0x60));
    const __m256i fourth = _mm256_subs_epu8(before<3>(input, s.previous), _mm256_set1_epi8(0x70));
    const __m256i wanted =
        _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(char(0x80)));
    s.error = _mm256_or_si256(s.error, _mm256_xor_si256(wanted, special));
    s.previous_incomplete = _mm256_subs_epu8(
        input, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(open_limit<32>.data())));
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

// The same check sixty-four bytes at a time, for processors with AVX-512BW: the lookups work
// within 16-byte lanes as with AVX2, so it takes the same steps for twice the bytes.
namespace avx512 {
using namespace nibble_tables;

#define ULVO_AVX512 __attribute__((target("avx512f,avx512bw")))

ULVO_AVX512 inline __m512i lanes(const Table& t) {
    return _mm512_broadcast_i32x4(_mm_load_si128(reinterpret_cast<const __m128i*>(t.data())));
}

// The 64 bytes ending `n` bytes before the end of `input`, continuing from `previous`: each
// 16-byte lane of `input` is joined to the lane before it (the last lane of `previous` for the
// first one).
template <int n> ULVO_AVX512 inline __m512i before(__m512i input, __m512i previous) {
    const __m512i lanes_before = _mm512_alignr_epi64(input, previous, 6);
    return _mm512_alignr_epi8(input, lanes_before, 16 - n);
}

ULVO_AVX512 inline __m512i high_nibbles(__m512i v) {
    return _mm512_and_si512(_mm512_srli_epi16(v, 4), _mm512_set1_epi8(0x0F));
}

struct State {
    __m512i error;
    __m512i previous;
    __m512i previous_incomplete;
};

ULVO_AVX512 inline void check_block(State& s, __m512i input) {
    if (_mm512_movepi8_mask(input) == 0) {
        s.error = _mm512_or_si512(s.error, s.previous_incomplete);
        s.previous_incomplete = _mm512_setzero_si512();
        s.previous = input;
        return;
    }
    const __m512i prev1 = before<1>(input, s.previous);
    const __m512i special = _mm512_and_si512(
        _mm512_and_si512(
            _mm512_shuffle_epi8(lanes(first_high), high_nibbles(prev1)),
            _mm512_shuffle_epi8(lanes(first_low), _mm512_and_si512(prev1, _mm512_set1_epi8(0x0F)))),
        _mm512_shuffle_epi8(lanes(second_high), high_nibbles(input)));
    const __m512i third = _mm512_subs_epu8(before<2>(input, s.previous), _mm512_set1_epi8(0x60));
    const __m512i fourth = _mm512_subs_epu8(before<3>(input, s.previous), _mm512_set1_epi8(0x70));
    const __m512i wanted =
        _mm512_and_si512(_mm512_or_si512(third, fourth), _mm512_set1_epi8(char(0x80)));
    s.error = _mm512_or_si512(s.error, _mm512_xor_si512(wanted, special));
    s.previous_incomplete = _mm512_subs_epu8(input, _mm512_loadu_si512(open_limit<64>.data()));
    s.previous = input;
}

ULVO_AVX512 bool is_valid(std::string_view bytes) {
    State s{_mm512_setzero_si512(), _mm512_setzero_si512(), _mm512_setzero_si512()};
    const std::size_t n = bytes.size();
    // The bytes up to the first 64-byte boundary come first, after NUL bytes: a load that
    // straddles two cache lines costs twice.
    std::size_t i = std::min(n, (64 - reinterpret_cast<std::uintptr_t>(bytes.data()) % 64) % 64);
    if (i > 0) {
        alignas(64) char first[64] = {};
        std::memcpy(first + 64 - i, bytes.data(), i);
        check_block(s, _mm512_load_si512(first));
    }
    for (; i + 64 <= n; i += 64)
        check_block(s, _mm512_load_si512(bytes.data() + i));
    // The rest, padded with NUL bytes: a sequence left open at the end meets a NUL and fails.
    alignas(64) char last[64] = {};
    std::memcpy(last, bytes.data() + i, n - i);
    check_block(s, _mm512_load_si512(last));
    s.error = _mm512_or_si512(s.error, s.previous_incomplete);
    return _mm512_test_epi8_mask(s.error, s.error) == 0;
}

#undef ULVO_AVX512

} // namespace avx512
#endif

} // namespace

bool is_valid_utf8(std::string_view bytes) {
    // The widest way this processor can run, chosen once.
    static const auto widest = available_utf8_checks().back().is_valid;
    return widest(bytes);
}

std::vector<Utf8Check> available_utf8_checks() {
    std::vector<Utf8Check> checks{{"scalar", is_valid_utf8_scalar}};
#if ULVO_UTF8_SIMD
    if (has_avx2()) checks.push_back({"avx2", avx2::is_valid});
    if (has_avx512bw()) checks.push_back({"avx512", avx512::is_valid});
#endif
    return checks;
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
