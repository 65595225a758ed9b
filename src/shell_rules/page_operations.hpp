// The page's shell operations as one table, read like the command table: name, where it runs,
// the handler and its camelCase keys in order. Arguments are decoded by the command codec, so
// a missing or mistyped argument is answered with the same texts as a command's.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

#include "bridge/codec.hpp"
#include "bridge/reply.hpp"
#include "shell_rules/page_host.hpp"

namespace ulvo::shell_rules {

// main: answered on the main thread; worker: blocking, run through PageHost::run_blocking.
enum class OperationThread { main, worker };

struct PageCall {
    Json args;
    PageHost& host;
    bridge::Reply reply;
};

struct PageOperationRow {
    static constexpr std::size_t max_keys = 4;
    std::string_view name;
    OperationThread thread;
    std::array<std::string_view, max_keys> keys;
    std::size_t key_count;
    void (*run)(const PageOperationRow& row, PageCall& call);
};

// The whole table.
std::span<const PageOperationRow> page_operation_table();
// nullptr for a name not in the table; the measuring rows exist only while tracing.
const PageOperationRow* find_page_operation(std::string_view name, bool tracing);

// Main thread only. Finds, decodes and runs one operation; every call gets exactly one answer
// ("unknown shell operation NAME" for a name not in the table).
void run_page_operation(std::string_view name, Json args, PageHost& host, bridge::Reply reply);

// Main thread only. One request text from the page: {"kind":"invoke","cmd":..,"args":{..}} goes
// to `invoke` with the command name and arguments, {"kind":"shell","op":..,"args":{..}} to the
// table; anything else is answered with its error text.
void route_page_request(std::string_view text, PageHost& host, bridge::Reply reply,
                        const std::function<void(std::string, Json, bridge::Reply)>& invoke);

namespace detail {

template <class Param>
inline constexpr bool is_host_param = std::is_same_v<std::remove_cvref_t<Param>, PageHost>;
template <class Param>
inline constexpr bool is_reply_param = std::is_same_v<std::remove_cvref_t<Param>, bridge::Reply>;
template <class Param>
inline constexpr bool is_keyed_op_param = !is_host_param<Param> && !is_reply_param<Param>;

template <class F> struct OperationTraits;
template <class R, class... Params> struct OperationTraits<R (*)(Params...)> {
    using result = R;
    using params = std::tuple<Params...>;
    static constexpr std::size_t keyed_count =
        (std::size_t{0} + ... + (is_keyed_op_param<Params> ? 1 : 0));
    // A handler that takes the reply answers it itself, later (dialogs).
    static constexpr bool answers_itself = (false || ... || is_reply_param<Params>);
};

template <class Param> struct OperationSlot {
    using Stored =
        std::conditional_t<is_keyed_op_param<Param>, std::remove_cvref_t<Param>, std::monostate>;
    std::optional<Stored> value;

    bool decode(const PageOperationRow& row, PageCall& call, std::size_t& next_key) {
        if constexpr (is_keyed_op_param<Param>) {
            auto decoded = bridge::decode_argument<std::remove_cvref_t<Param>>(
                call.args, row.name, row.keys[next_key++]);
            if (!decoded) {
                call.reply.reject(std::move(decoded).error());
                return false;
            }
            value.emplace(std::move(*decoded));
        }
        return true;
    }

    decltype(auto) take(PageCall& call) {
        if constexpr (is_host_param<Param>)
            return call.host; // the member is a reference
        else if constexpr (is_reply_param<Param>)
            return std::move(call.reply);
        else
            return std::move(*value);
    }
};

template <auto Handler> void run_operation(const PageOperationRow& row, PageCall& call) {
    using Traits = OperationTraits<decltype(Handler)>;
    using Params = typename Traits::params;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        std::tuple<OperationSlot<std::tuple_element_t<I, Params>>...> slots;
        [[maybe_unused]] std::size_t next_key = 0;
        // In key order; the first argument that fails answers the call and stops.
        const bool decoded = (std::get<I>(slots).decode(row, call, next_key) && ...);
        if (!decoded) return;
        if constexpr (Traits::answers_itself) {
            Handler(std::get<I>(slots).take(call)...);
        } else if constexpr (std::is_void_v<typename Traits::result>) {
            Handler(std::get<I>(slots).take(call)...);
            call.reply.resolve(nullptr);
        } else {
            bridge::answer_with(call.reply, Handler(std::get<I>(slots).take(call)...));
        }
    }
    (std::make_index_sequence<std::tuple_size_v<Params>>{});
}

} // namespace detail

template <auto Handler, class... Keys>
constexpr PageOperationRow operation(std::string_view name, OperationThread thread, Keys... keys) {
    using Traits = detail::OperationTraits<decltype(Handler)>;
    static_assert(sizeof...(Keys) == Traits::keyed_count,
                  "the row names as many keys as its handler has keyed parameters");
    static_assert(sizeof...(Keys) <= PageOperationRow::max_keys);
    static_assert(!Traits::answers_itself || std::is_void_v<typename Traits::result>,
                  "a handler that takes the reply returns nothing");
    return PageOperationRow{name,
                            thread,
                            {std::string_view(keys)...},
                            sizeof...(Keys),
                            &detail::run_operation<Handler>};
}

} // namespace ulvo::shell_rules
