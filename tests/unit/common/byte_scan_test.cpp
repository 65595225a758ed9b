// The many-bytes-at-a-time helpers against byte-at-a-time answers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/byte_scan.hpp"

namespace ulvo {
namespace {

// Every length up to 32 against a difference at every place, inside the length and past it.
TEST(SameFirstBytesOf32, AgreesWithMemcmp) {
    const std::string left(40, 'a');
    for (std::size_t n = 0; n <= 32; ++n) {
        for (std::size_t differs_at = 0; differs_at < 40; ++differs_at) {
            std::string right = left;
            right[differs_at] = 'b';
            EXPECT_EQ(same_first_bytes_of_32(left.data(), right.data(), n),
                      std::memcmp(left.data(), right.data(), n) == 0)
                << n << " bytes, differing at " << differs_at;
        }
    }
}

} // namespace
} // namespace ulvo
