// The "{}" filler behind ulvo::fill.
#include "common/text_format.hpp"

namespace ulvo::detail {

std::string fill_parts(std::string_view pattern, const std::string_view* args, std::size_t count) {
    std::string out;
    out.reserve(pattern.size() + 16 * count);
    std::size_t next = 0;
    std::size_t pos = 0;
    while (pos < pattern.size()) {
        const std::size_t hole = pattern.find("{}", pos);
        // Running out of arguments ends the scan just as running out of holes does: "{} of {}"
        // with only "3" gives "3 of {}".
        if (hole == std::string_view::npos || next == count) {
            out.append(pattern.substr(pos));
            break;
        }
        out.append(pattern.substr(pos, hole - pos));
        out.append(args[next++]);
        // The search resumes in the pattern, so a "{}" inside an argument stays text.
        pos = hole + 2;
    }
    return out;
}

} // namespace ulvo::detail
