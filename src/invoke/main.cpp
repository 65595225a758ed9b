// ulvo-invoke: runs application commands without a window.
//
//   ulvo-invoke COMMAND [ARGS_JSON]   one call; event lines, then {"ok": ...} or {"err": ...}
//   ulvo-invoke --batch               one call per input line, {"id": N, "cmd": NAME, "args":
//   VALUE},
//                                     each dispatched at once; answers as they come
#include <condition_variable>
#include <cstdio>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>

#include "bridge/dispatch.hpp"
#include "common/json_nesting.hpp"
#include "invoke/invoke_ports.hpp"

namespace {

using namespace ulvo;
using ulvo::invoke::LineWriter;

constexpr const char* k_usage = "usage: ulvo-invoke COMMAND [ARGS_JSON]\n"
                                "       ulvo-invoke --batch   (one {\"id\": N, \"cmd\": NAME, "
                                "\"args\": VALUE} per input line)\n";

int usage_error(const std::string& message) {
    std::fprintf(stderr, "ulvo-invoke: %s\n%s", message.c_str(), k_usage);
    return 2;
}

// Counts calls that have not been answered yet.
class Outstanding {
  public:
    void add() {
        std::lock_guard lock(m_mutex);
        ++m_count;
    }
    void done() {
        std::lock_guard lock(m_mutex);
        if (--m_count == 0) m_zero.notify_all();
    }
    void wait_for_all() {
        std::unique_lock lock(m_mutex);
        m_zero.wait(lock, [this] { return m_count == 0; });
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_zero;
    std::size_t m_count = 0;
};

void dispatch(const std::shared_ptr<AppHandle>& app, LineWriter& out, Outstanding& outstanding,
              std::string name, Json args, const std::optional<Json>& id) {
    outstanding.add();
    auto window = std::make_shared<invoke::LineWindow>(out, id);
    bridge::Reply reply([&out, &outstanding, id](const Result<bridge::Answer>& outcome) {
        out.write_text(bridge::envelope_text(outcome, id ? &*id : nullptr));
        outstanding.done();
    });
    bridge::dispatch_command(
        {std::move(name), std::move(args), app, std::move(window), std::move(reply)});
}

// The id of a line refused for its depth, read without building anything below the envelope,
// so that the caller still hears which call was refused.
Json id_of_deep_line(const std::string& line) {
    const Json envelope = Json::parse(
        line,
        [](int depth, Json::parse_event_t event, Json&) {
            return depth == 0 || (event != Json::parse_event_t::object_start &&
                                  event != Json::parse_event_t::array_start);
        },
        false);
    if (!envelope.is_object() || !envelope.contains("id")) return nullptr;
    return envelope["id"];
}

int run_batch(const std::shared_ptr<AppHandle>& app, LineWriter& out) {
    Outstanding outstanding;
    std::string line;
    std::size_t line_number = 0;
    bool bad_line = false;
    while (std::getline(std::cin, line)) {
        ++line_number;
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        if (auto nesting = check_json_nesting(line, 1); !nesting) {
            const Json id = id_of_deep_line(line);
            out.write_text(bridge::envelope_text(Error{std::move(nesting).error()}, &id));
            continue;
        }
        Json call = Json::parse(line, nullptr, false);
        if (call.is_discarded() || !call.is_object() || !call.contains("cmd") ||
            !call["cmd"].is_string()) {
            std::fprintf(
                stderr,
                "ulvo-invoke: line %zu is not a call {\"id\": N, \"cmd\": NAME, \"args\": VALUE}\n",
                line_number);
            bad_line = true;
            continue;
        }
        Json args = call.contains("args") ? call["args"] : Json::object();
        Json id = call.contains("id") ? call["id"] : Json(nullptr);
        dispatch(app, out, outstanding, call["cmd"].get<std::string>(), std::move(args),
                 std::move(id));
    }
    outstanding.wait_for_all();
    return bad_line ? 2 : 0;
}

} // namespace

// Every input is checked before the library calls that could throw on it; what is left (memory
// running out) ends the program as an uncaught exception does.
// NOLINTNEXTLINE(bugprone-exception-escape)
int main(int argc, char** argv) {
    auto app = std::make_shared<invoke::InvokeApp>();
    LineWriter out;
    if (argc == 2 && std::string(argv[1]) == "--batch") return run_batch(app, out);
    if (argc < 2 || argc > 3) return usage_error("expected a command name");
    const std::string name = argv[1];
    if (name.rfind("--", 0) == 0) return usage_error("unknown option " + name);
    Json args = Json::object();
    if (argc == 3) {
        // Refused as the call's answer, before parsing: the value would exhaust the stack.
        if (auto nesting = check_json_nesting(argv[2]); !nesting) {
            out.write_text(bridge::envelope_text(Error{std::move(nesting).error()}));
            return 0;
        }
        args = Json::parse(argv[2], nullptr, false);
        if (args.is_discarded()) return usage_error("ARGS_JSON is not JSON text");
    }
    Outstanding outstanding;
    dispatch(app, out, outstanding, name, std::move(args), std::nullopt);
    outstanding.wait_for_all();
    return 0;
}
