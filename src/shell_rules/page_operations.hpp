// The page's shell operations as one table, read like the command table: name, where it runs,
// the handler and its camelCase keys in order. Rows run the way command rows do (bridge's
// run_keyed), so a missing or mistyped argument is answered with the same texts as a command's.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "bridge/keyed_call.hpp"
#include "bridge/reply.hpp"
#include "shell_rules/page_host.hpp"

namespace ulvo::shell_rules {

// main: answered on the main thread; worker: blocking, run through PageHost::run_blocking.
enum class OperationThread { main, worker };

struct PageCall {
    Json args;
    PageHost& host;
    bridge::Reply reply;

    // The handler parameter the call supplies itself: the host.
    template <class Param>
    static constexpr bool supplies = std::is_same_v<std::remove_cvref_t<Param>, PageHost>;
    template <class Param> PageHost& supply() { return host; }
};

using PageOperationRow = bridge::KeyedRow<PageCall, OperationThread, 4>;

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

template <auto Handler, class... Keys>
constexpr PageOperationRow operation(std::string_view name, OperationThread thread, Keys... keys) {
    return bridge::keyed_row<PageOperationRow, PageCall, Handler>(name, thread, keys...);
}

} // namespace ulvo::shell_rules
