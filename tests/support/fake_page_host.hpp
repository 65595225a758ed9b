// An in-memory desktop for the page operations: a recording window, scripted choosers and
// message boxes, in-memory credentials, blocking work run at once, and every call answered into
// a record the test reads.
#pragma once

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bridge/reply.hpp"
#include "shell_rules/page_host.hpp"
#include "shell_rules/page_operations.hpp"
#include "shell_rules/page_policy.hpp"
#include "support/fake_app.hpp"

namespace ulvo::test {

// Stands in for the desktop behind the page, so a test can send a request and inspect what it
// caused. request() hands the text to route_page_request with this object as the host; the window,
// message boxes, choosers and opened addresses then end up in the public fields. Choosers and
// message boxes are answered at once from `chosen` and `answer_yes`, which the test sets before it
// sends the request. A request that the router passes on as an invocation is kept in `invoked` and
// resolved with the text "invoked".
class FakePageHost final : public shell_rules::PageHost {
  public:
    explicit FakePageHost(std::optional<std::filesystem::path> home) : m_scope(std::move(home)) {}

    Window& window() override { return recorded; }
    Credentials& credentials() override { return secrets; }
    const shell_rules::FileScope& file_scope() const override { return m_scope; }
    bool tracing() const override { return trace; }

    void choose_files(const shell_rules::ChooserSpec& spec,
                      std::function<void(std::vector<std::string>)> done) override {
        choosers.push_back(spec);
        std::vector<std::string> answer;
        // Each queued answer serves one chooser, first in, first out. With one entry queued, a
        // second chooser gets an empty list.
        if (!chosen.empty()) {
            answer = std::move(chosen.front());
            chosen.pop_front();
        }
        done(std::move(answer));
    }
    void show_message(const shell_rules::MessageSpec& spec,
                      std::function<void(bool)> done) override {
        messages.push_back(spec);
        done(answer_yes);
    }
    Result<void> open_outside(std::string_view url) override {
        opened.emplace_back(url);
        return {};
    }
    Result<void> run_blocking(std::function<void()> work) override {
        ++blocking_runs;
        // Runs on the caller's thread, so the effects of the work are in place before this
        // returns.
        work();
        return {};
    }

    // The answer of one request text, as the page's transport receives it.
    std::string request(std::string_view text) {
        // Stays as it is when no answer arrives. The reply callback holds a reference to this
        // local, so the answer has to come before request() returns.
        std::string reply = "<no answer>";
        shell_rules::route_page_request(text, *this,
                                        bridge::Reply([&](Result<bridge::Answer> outcome) {
                                            reply = shell_rules::reply_text(outcome);
                                        }),
                                        [&](std::string name, Json args, bridge::Reply answer) {
                                            invoked.emplace_back(std::move(name), std::move(args));
                                            answer.resolve("invoked");
                                        });
        return reply;
    }
    // The answer of one shell operation.
    std::string operation(std::string_view op, const Json& args) {
        return request(
            to_compact_text(Json{{"kind", "shell"}, {"op", std::string(op)}, {"args", args}}));
    }

    RecordingWindow recorded;
    MemoryCredentials secrets;
    bool trace = false;
    bool answer_yes = true;
    int blocking_runs = 0;
    std::deque<std::vector<std::string>> chosen;
    std::vector<shell_rules::ChooserSpec> choosers;
    std::vector<shell_rules::MessageSpec> messages;
    std::vector<std::string> opened;
    std::vector<std::pair<std::string, Json>> invoked;

  private:
    shell_rules::FileScope m_scope;
};

} // namespace ulvo::test
