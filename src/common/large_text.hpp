// Room for texts of many megabytes (whole store files, answers of whole lists).
#pragma once

#include <cstddef>
#include <string>

namespace ulvo {

// Reserves `capacity` bytes in `text`. From a few megabytes on, the room is also offered huge
// memory pages: touching fresh memory four kilobytes at a time costs more than reading or
// writing the text itself on virtual machines, where each page fault leaves the guest.
void reserve_large_text(std::string& text, std::size_t capacity);

} // namespace ulvo
