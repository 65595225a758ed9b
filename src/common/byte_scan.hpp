// Finding the bytes that end a run of plain string content (quote, backslash, control
// character): the reader and the writer both spend most of their time here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "common/cpu_features.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define ULVO_BYTE_SCAN_AVX2 1
#endif

namespace ulvo {

// Index of the first '"', '\\' or byte below 0x20 at or after `i`, or text.size().
inline std::size_t find_json_escape(std::string_view text, std::size_t i) {
    const char* data = text.data();
    const std::size_t n = text.size();
#if defined(__SSE2__)
    // Sixteen bytes at a time; SSE2 is part of every x86-64 processor.
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i below_space = _mm_set1_epi8(0x1F);
    while (i + 16 <= n) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const __m128i control = _mm_cmpeq_epi8(_mm_max_epu8(v, below_space), below_space);
        const __m128i hits = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)), control);
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
        if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(mask));
        i += 16;
    }
#else
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    const auto has_zero = [](std::uint64_t v) { return (v - ones) & ~v & highs; };
    while (i + 8 <= n) {
        std::uint64_t w;
        std::memcpy(&w, data + i, 8);
        const std::uint64_t below = (w - ones * 0x20) & ~w & highs;
        if (below | has_zero(w ^ (ones * '"')) | has_zero(w ^ (ones * '\\'))) break;
        i += 8;
    }
#endif
    for (; i < n; ++i) {
        const auto c = static_cast<unsigned char>(data[i]);
        if (c == '"' || c == '\\' || c < 0x20) return i;
    }
    return n;
}

// Whether the first `n` (at most 32) bytes at `a` and `b` are the same, for callers that may
// read 32 bytes at both: two compares instead of a call to memcmp.
inline bool same_first_bytes_of_32(const char* a, const char* b, std::size_t n) {
#if defined(__SSE2__)
    const auto equal16 = [](const char* x, const char* y) {
        return static_cast<std::uint32_t>(_mm_movemask_epi8(
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(x)),
                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(y)))));
    };
    const std::uint32_t equal = equal16(a, b) | equal16(a + 16, b + 16) << 16;
    const std::uint32_t wanted = n >= 32 ? ~0U : (1U << n) - 1;
    return (equal & wanted) == wanted;
#else
    return std::memcmp(a, b, n) == 0;
#endif
}

#if ULVO_BYTE_SCAN_AVX2
// The same search, thirty-two bytes at a time, for callers built for AVX2 that have checked
// the processor (has_avx2): the product itself is built for every x86-64 processor.
// One bit per byte of `v` that is a quote, a backslash or below 0x20.
__attribute__((target("avx2"))) inline unsigned json_escape_mask_avx2(__m256i v) {
    const __m256i below_space = _mm256_set1_epi8(0x1F);
    const __m256i control = _mm256_cmpeq_epi8(_mm256_max_epu8(v, below_space), below_space);
    const __m256i hits =
        _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('"')),
                                        _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\\'))),
                        control);
    return static_cast<unsigned>(_mm256_movemask_epi8(hits));
}

__attribute__((target("avx2"))) inline std::size_t find_json_escape_avx2(std::string_view text,
                                                                         std::size_t i) {
    const char* data = text.data();
    const std::size_t n = text.size();
    while (i + 32 <= n) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i));
        const unsigned mask = json_escape_mask_avx2(v);
        if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(mask));
        i += 32;
    }
    return find_json_escape(text, i);
}

#endif

} // namespace ulvo
