// fill(): puts arguments into the "{}" places of the product's message templates.
#pragma once

#include <concepts>
#include <string>
#include <string_view>

namespace ulvo {

namespace detail {
std::string fill_parts(std::string_view pattern, const std::string_view* args, std::size_t count);

inline std::string_view as_text(std::string_view text) { return text; }
inline std::string_view as_text(const std::string& text) { return text; }
inline std::string_view as_text(const char* text) { return text; }
inline std::string as_text(std::integral auto number) { return std::to_string(number); }
} // namespace detail

// Each "{}" takes the next argument, in order; surplus places stay as "{}" and surplus
// arguments are dropped, so a wrong template shows up in the text instead of crashing.
template <class... Args> std::string fill(std::string_view pattern, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        return std::string(pattern);
    } else {
        const auto hold = [](const auto& arg) -> decltype(auto) { return detail::as_text(arg); };
        return [&](const auto&... texts) {
            const std::string_view views[] = {std::string_view(texts)...};
            return detail::fill_parts(pattern, views, sizeof...(Args));
        }(hold(args)...);
    }
}

} // namespace ulvo
