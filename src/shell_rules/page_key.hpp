// The key that tells the application's own page from the frames inside it. Every frame of the
// view sees the "ulvo" message handler, but only the page's start-up script, injected into the
// main frame of the application's scheme, holds the key, and only posts carrying it are served.
#pragma once

#include <string>
#include <string_view>

namespace ulvo::shell_rules {

// The marker in the start-up script that the key replaces.
inline constexpr std::string_view k_page_key_marker = "__ULVO_PAGE_KEY__";

// What a post without the page's key is answered.
inline constexpr std::string_view k_not_from_the_page_text =
    "refused: the call does not come from the application's page";

// Any thread. A fresh key: 128 random bits from the kernel, as 32 hexadecimal digits.
std::string new_page_key();

// Any thread. `script` with every key marker replaced by `key`.
std::string with_page_key(std::string script, std::string_view key);

// Any thread. Whether `given` is the page's key; takes as long whatever the difference.
bool is_page_key(std::string_view given, std::string_view key);

} // namespace ulvo::shell_rules
