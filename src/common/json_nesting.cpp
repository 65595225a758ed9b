// Nesting checks of JSON text and values, both without recursion.
#include "common/json_nesting.hpp"

#include <utility>
#include <vector>

#include "common/text_format.hpp"

namespace ulvo {

// Refuses JSON that nests too deeply, both as text and as built values, with one shared refusal
// text. The text scan keeps a depth counter and the value walk keeps its own list of pending
// containers, so neither uses call stack in proportion to the input.
std::string nesting_refusal_text() {
    return fill("JSON input nests deeper than {} levels of arrays and objects", k_max_json_nesting);
}

Result<void> check_json_nesting(std::string_view text, std::size_t enclosing) {
    // With `enclosing` at 1 the limit is 128: the 128th open bracket passes and the 129th is
    // refused.
    const std::size_t limit = k_max_json_nesting + enclosing;
    std::size_t depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\')
                ++i; // the escaped character cannot end the string
            else if (c == '"')
                in_string = false;
            continue;
        }
        switch (c) {
        case '"':
            in_string = true;
            break;
        case '[':
        case '{':
            if (++depth > limit) return Error{nesting_refusal_text()};
            break;
        case ']':
        case '}':
            // A stray closing bracket at depth 0 is skipped, as the unsigned count would wrap to
            // its largest value.
            if (depth > 0) --depth;
            break;
        default:
            break;
        }
    }
    return {};
}

Result<void> check_value_nesting(const Json& value) {
    // Containers still to visit, with their level.
    std::vector<std::pair<const Json*, std::size_t>> pending;
    // The outermost container is level 1 and scalars are not queued, so a bare number or string
    // passes at once.
    if (value.is_structured()) pending.emplace_back(&value, 1);
    while (!pending.empty()) {
        const auto [node, level] = pending.back();
        pending.pop_back();
        // Checked before the children are queued: a container at level 127 passes, and one inside
        // it is refused when its turn comes.
        if (level > k_max_json_nesting) return Error{nesting_refusal_text()};
        for (const Json& child : *node)
            if (child.is_structured()) pending.emplace_back(&child, level + 1);
    }
    return {};
}

} // namespace ulvo
