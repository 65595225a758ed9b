// The one way a table row runs its handler: keyed arguments decoded by camelCase key in the
// row's order, context parameters taken from the call, the outcome turned into the one answer,
// and faults stopped at one guard. The command table and the page's shell operations both run
// through it, so a missing or mistyped argument reads the same in both.
#pragma once

#include <array>
#include <cstddef>
#include <exception>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

#include "bridge/codec.hpp"
#include "bridge/reply.hpp"
#include "common/text_format.hpp"

namespace ulvo::bridge {

// A Call holds `Json args` and `Reply reply`, and says which handler parameters it supplies
// itself instead of decoding them from a key:
//   template <class Param> static constexpr bool supplies = ...;
//   template <class Param> decltype(auto) supply();  // an lvalue for a reference parameter
// A handler that takes the Reply answers the call itself, later (a dialog waiting on the user),
// and returns nothing.
namespace keyed {

template <class Param>
inline constexpr bool is_reply = std::is_same_v<std::remove_cvref_t<Param>, Reply>;
template <class Call, class Param>
inline constexpr bool is_keyed = !Call::template supplies<Param> && !is_reply<Param>;

template <class Call, class F> struct HandlerTraits;
template <class Call, class R, class... Params> struct HandlerTraits<Call, R (*)(Params...)> {
    using result = R;
    using params = std::tuple<Params...>;
    static constexpr std::size_t keyed_count =
        (std::size_t{0} + ... + (is_keyed<Call, Params> ? 1 : 0));
    static constexpr bool answers_itself = (false || ... || is_reply<Params>);
};

// Holds one decoded argument until the handler is called.
template <class Call, class Param> struct ArgumentSlot {
    // Context parameters and the reply are taken from the call, not stored.
    using Stored =
        std::conditional_t<is_keyed<Call, Param>, std::remove_cvref_t<Param>, std::monostate>;
    std::optional<Stored> value;

    template <class Row> bool decode(const Row& row, Call& call, std::size_t& next_key) {
        if constexpr (is_keyed<Call, Param>) {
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

    decltype(auto) take(Call& call) {
        if constexpr (Call::template supplies<Param>)
            return call.template supply<Param>();
        else if constexpr (is_reply<Param>)
            return std::move(call.reply);
        else
            return std::move(*value);
    }
};

} // namespace keyed

// One row of a handler table: its name, where it runs (`Where`, the table's own kinds of place),
// the camelCase keys of its handler's keyed parameters in order, and the handler's runner
// (run_keyed, put in place by keyed_row).
template <class Call, class Where, std::size_t MaxKeys> struct KeyedRow {
    static constexpr std::size_t max_keys = MaxKeys;
    std::string_view name;
    Where where;
    std::array<std::string_view, max_keys> keys;
    std::size_t key_count;
    void (*run)(const KeyedRow& row, Call& call);
};

// Decodes the row's keyed arguments from the call and runs Handler with them; the first argument
// that fails answers the call and the handler does not run.
template <auto Handler, class Row, class Call> void run_keyed(const Row& row, Call& call) {
    using Traits = keyed::HandlerTraits<Call, decltype(Handler)>;
    using Params = typename Traits::params;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        std::tuple<keyed::ArgumentSlot<Call, std::tuple_element_t<I, Params>>...> slots;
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
            answer_with(call.reply, Handler(std::get<I>(slots).take(call)...));
        }
    }
    (std::make_index_sequence<std::tuple_size_v<Params>>{});
}

// A row of `Row` type for Handler, its keys checked against the handler's keyed parameters when
// the table is compiled.
template <class Row, class Call, auto Handler, class Where, class... Keys>
constexpr Row keyed_row(std::string_view name, Where where, Keys... keys) {
    using Traits = keyed::HandlerTraits<Call, decltype(Handler)>;
    static_assert(sizeof...(Keys) == Traits::keyed_count,
                  "the row names as many keys as its handler has keyed parameters");
    static_assert(sizeof...(Keys) <= Row::max_keys);
    static_assert(!Traits::answers_itself || std::is_void_v<typename Traits::result>,
                  "a handler that takes the reply returns nothing");
    return Row{
        name, where, {std::string_view(keys)...}, sizeof...(Keys), &run_keyed<Handler, Row, Call>};
}

// Exceptions stop here: a fault inside a handler becomes its call's error answer ("`kind` NAME
// failed: ..."), and nothing crosses a worker thread or the main loop as an exception.
template <class Row, class Call>
void run_guarded(std::string_view kind, const Row& row, Call& call) {
    try {
        row.run(row, call);
    } catch (const std::exception& fault) {
        call.reply.reject(fill("{} {} failed: {}", kind, row.name, fault.what()));
    } catch (...) {
        call.reply.reject(fill("{} {} failed", kind, row.name));
    }
}

} // namespace ulvo::bridge
