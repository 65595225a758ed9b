// Requests from the page carried to the router, and replies carried back from any thread.
#include "shell/page_bridge.hpp"

#include <cstdio>
#include <ctime>

#include "bridge/task_pool.hpp"
#include "shell/desktop_open.hpp"
#include "shell/dialogs.hpp"
#include "shell/main_thread.hpp"
#include "shell_rules/page_key.hpp"
#include "shell_rules/page_operations.hpp"
#include "shell_rules/page_policy.hpp"

namespace ulvo::shell {
namespace {

// A reply WebKit waits for. JSC objects belong to the main thread: created, answered and
// released there only.
class PendingReply {
  public:
    PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
        : m_reply(webkit_script_message_reply_ref(reply)),
          m_context(GRef<JSCContext>::share(context)) {}

    // Main thread only.
    void send(const std::string& text) {
        const auto value =
            GRef<JSCValue>::adopt(jsc_value_new_string(m_context.get(), text.c_str()));
        webkit_script_message_reply_return_value(m_reply.get(), value.get());
    }

  private:
    Unique<WebKitScriptMessageReply, webkit_script_message_reply_unref> m_reply;
    GRef<JSCContext> m_context;
};

bridge::Reply reply_for(std::unique_ptr<PendingReply> pending) {
    // The sink runs once, on any thread; the pending reply moves to the main thread with it.
    auto holder = std::make_shared<std::unique_ptr<PendingReply>>(std::move(pending));
    return bridge::Reply([holder](const Result<bridge::Answer>& outcome) {
        std::shared_ptr<PendingReply> reply(std::move(*holder));
        if (!reply) return;
        std::string text = shell_rules::reply_text(outcome);
        if (on_main_thread()) return reply->send(text);
        run_on_main([reply = std::move(reply), text = std::move(text)] { reply->send(text); });
    });
}

// The page operations' desktop: this window, GTK dialogs, xdg-open, the keyring, the task pool.
class GtkPageHost final : public shell_rules::PageHost {
  public:
    GtkPageHost(std::shared_ptr<MainWindow> window, std::shared_ptr<AppHandle> app,
                CommandHandler commands, std::optional<std::filesystem::path> home, bool trace)
        : m_window(std::move(window)), m_app(std::move(app)), m_commands(std::move(commands)),
          m_scope(std::move(home)), m_trace(trace) {}

    Window& window() override { return *m_window; }
    Credentials& credentials() override { return m_app->credentials(); }
    const shell_rules::FileScope& file_scope() const override { return m_scope; }
    bool tracing() const override { return m_trace; }
    const std::string& page_key() const { return m_window->page_key(); }

    void choose_files(const shell_rules::ChooserSpec& spec,
                      std::function<void(std::vector<std::string>)> done) override {
        show_file_chooser(spec, m_window->gtk_window(), std::move(done));
    }
    void show_message(const shell_rules::MessageSpec& spec,
                      std::function<void(bool)> done) override {
        show_message_box(m_window->gtk_window(), spec, std::move(done));
    }
    Result<void> open_outside(std::string_view url) override { return open_external(url); }
    Result<void> run_blocking(std::function<void()> work) override {
        return bridge::TaskPool::shared().submit(std::move(work));
    }

    // Main thread only.
    void receive(std::string_view text, bridge::Reply reply) {
        shell_rules::route_page_request(
            text, *this, std::move(reply),
            [this](std::string name, Json args, bridge::Reply answer) {
                m_commands({std::move(name), std::move(args), m_app, m_window, std::move(answer)});
            });
    }

  private:
    std::shared_ptr<MainWindow> m_window;
    std::shared_ptr<AppHandle> m_app;
    CommandHandler m_commands;
    shell_rules::FileScope m_scope;
    bool m_trace;
};

long long monotonic_ns() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// A string member of a posted object, or nothing.
std::optional<std::string> string_member(JSCValue* value, const char* name) {
    if (!jsc_value_is_object(value)) return std::nullopt;
    GRef<JSCValue> member = GRef<JSCValue>::adopt(jsc_value_object_get_property(value, name));
    if (!member || !jsc_value_is_string(member.get())) return std::nullopt;
    GCharPtr text(jsc_value_to_string(member.get()));
    if (!text) return std::nullopt;
    return std::string(text.get());
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                    gpointer data) {
    auto* host = static_cast<GtkPageHost*>(data);
    auto pending = std::make_unique<PendingReply>(reply, jsc_value_get_context(value));
    // The page posts {key, request}; anything else, a frame's post above all, is answered with a
    // refusal and goes no further.
    const auto key = string_member(value, "key");
    const auto request = string_member(value, "request");
    if (!key || !request || !shell_rules::is_page_key(*key, host->page_key())) {
        pending->send(
            shell_rules::reply_text(Error{std::string(shell_rules::k_not_from_the_page_text)}));
        return TRUE;
    }
    host->receive(*request, reply_for(std::move(pending)));
    return TRUE;
}

gboolean on_message_traced(WebKitUserContentManager* manager, JSCValue* value,
                           WebKitScriptMessageReply* reply, gpointer data) {
    std::fprintf(stderr, "[TRACE] message %lld\n", monotonic_ns());
    return on_message(manager, value, reply, data);
}

} // namespace

void install_page_bridge(const std::shared_ptr<MainWindow>& window, std::shared_ptr<AppHandle> app,
                         CommandHandler commands, std::optional<std::filesystem::path> home,
                         bool trace) {
    // Lives as long as the process: replies may still arrive while the loop winds down.
    auto* host =
        new GtkPageHost(window, std::move(app), std::move(commands), std::move(home), trace);
    WebKitUserContentManager* manager = window->content_manager();
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, "ulvo",
                                                                           nullptr);
    g_signal_connect(manager, "script-message-with-reply-received::ulvo",
                     trace ? G_CALLBACK(on_message_traced) : G_CALLBACK(on_message), host);
}

} // namespace ulvo::shell
