// What the processor offers beyond the x86-64 baseline the product is built for.
#pragma once

namespace ulvo {

#if defined(__x86_64__) && defined(__GNUC__)
// Asked once: code compiled for AVX2 runs only where this is true.
inline bool has_avx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

inline bool has_avx512bw() {
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    return has;
}
#endif

} // namespace ulvo
