// Huge-page advice for large text buffers.
#include "common/large_text.hpp"

#include <sys/mman.h>

#include <cstdint>

namespace ulvo {
namespace {

constexpr std::size_t k_huge_page = std::size_t{2} << 20;
constexpr std::size_t k_advised_from = std::size_t{4} << 20;

} // namespace

void reserve_large_text(std::string& text, std::size_t capacity) {
    if (capacity <= text.capacity()) return;
    text.reserve(capacity);
    if (capacity < k_advised_from) return;
    // Only whole huge pages inside the buffer are advised; the kernel may decline, which
    // changes nothing but speed.
    const auto begin = reinterpret_cast<std::uintptr_t>(text.data());
    const std::uintptr_t first = (begin + k_huge_page - 1) & ~(k_huge_page - 1);
    const std::uintptr_t last = (begin + text.capacity()) & ~(k_huge_page - 1);
    if (last > first)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE); // NOLINT
}

} // namespace ulvo
