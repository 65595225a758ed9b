// The command table: one row per command, read like the product's own list. A row binds a
// name to its handler; the handler's parameter types decide how each keyed argument is
// decoded, and the context parameters (application handle, calling window) come from the call.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

#include "bridge/codec.hpp"
#include "bridge/command_call.hpp"

namespace ulvo::bridge {

enum class RunMode { inline_call, task };
inline constexpr RunMode inline_call = RunMode::inline_call;
inline constexpr RunMode task = RunMode::task;

struct CommandRow {
    static constexpr std::size_t max_keys = 8;
    std::string_view name;
    RunMode mode;
    std::array<std::string_view, max_keys> keys;
    std::size_t key_count;
    // Decodes the arguments, runs the handler and answers the call.
    void (*run)(const CommandRow& row, CommandCall& call);
};

// The whole table, in the product's order.
std::span<const CommandRow> command_table();
// nullptr for a name that is not in the table (matched whole, byte for byte).
const CommandRow* find_command(std::string_view name);

namespace detail {

template <class Param>
inline constexpr bool is_app_param = std::is_same_v<std::remove_cvref_t<Param>, AppHandle>;
template <class Param>
inline constexpr bool is_window_param = std::is_same_v<std::remove_cvref_t<Param>, Window>;
template <class Param>
inline constexpr bool is_keyed_param = !is_app_param<Param> && !is_window_param<Param>;

template <class F> struct HandlerTraits;
template <class R, class... Params> struct HandlerTraits<R (*)(Params...)> {
    using result = R;
    using params = std::tuple<Params...>;
    static constexpr std::size_t keyed_count =
        (std::size_t{0} + ... + (is_keyed_param<Params> ? 1 : 0));
};

// Holds one decoded argument until the handler is called.
template <class Param> struct ArgumentSlot {
    // Context parameters are taken from the call, not stored.
    using Stored =
        std::conditional_t<is_keyed_param<Param>, std::remove_cvref_t<Param>, std::monostate>;
    std::optional<Stored> value;

    bool decode(const CommandRow& row, CommandCall& call, std::size_t& next_key) {
        if constexpr (is_keyed_param<Param>) {
            auto decoded = decode_argument<std::remove_cvref_t<Param>>(call.args, row.name,
                                                                       row.keys[next_key++]);
            if (!decoded) {
                call.reply.reject(std::move(decoded).error());
                return false;
            }
            value.emplace(std::move(*decoded));
        }
        return true;
    }

    decltype(auto) take(CommandCall& call) {
        if constexpr (is_app_param<Param>)
            return *call.app; // an lvalue, so decltype(auto) makes it a reference
        else if constexpr (is_window_param<Param>)
            return *call.window;
        else
            return std::move(*value);
    }
};

template <auto Handler> void run_handler(const CommandRow& row, CommandCall& call) {
    using Traits = HandlerTraits<decltype(Handler)>;
    using Params = typename Traits::params;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        std::tuple<ArgumentSlot<std::tuple_element_t<I, Params>>...> slots;
        [[maybe_unused]] std::size_t next_key = 0;
        // In table order; the first argument that fails answers the call and stops.
        const bool decoded = (std::get<I>(slots).decode(row, call, next_key) && ...);
        if (!decoded) return;
        if constexpr (std::is_void_v<typename Traits::result>) {
            Handler(std::get<I>(slots).take(call)...);
            call.reply.resolve(nullptr);
        } else {
            answer_with(call.reply, Handler(std::get<I>(slots).take(call)...));
        }
    }
    (std::make_index_sequence<std::tuple_size_v<Params>>{});
}

} // namespace detail

template <auto Handler, class... Keys>
constexpr CommandRow row(std::string_view name, RunMode mode, Keys... keys) {
    static_assert(sizeof...(Keys) == detail::HandlerTraits<decltype(Handler)>::keyed_count,
                  "the row names as many keys as its handler has keyed parameters");
    static_assert(sizeof...(Keys) <= CommandRow::max_keys);
    return CommandRow{
        name, mode, {std::string_view(keys)...}, sizeof...(Keys), &detail::run_handler<Handler>};
}

} // namespace ulvo::bridge
