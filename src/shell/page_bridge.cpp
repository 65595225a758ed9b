// Requests from the page: decoding, routing, and replies that may come from any thread.
#include "shell/page_bridge.hpp"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "bridge/task_pool.hpp"
#include "common/app_identity.hpp"
#include "common/json_nesting.hpp"
#include "common/text_format.hpp"
#include "shell/desktop_open.hpp"
#include "shell/dialogs.hpp"
#include "shell/main_thread.hpp"
#include "shell/page_policy.hpp"

namespace ulvo::shell {
namespace {

// A reply WebKit waits for. JSC objects belong to the main thread: created, answered and
// released there only.
class PendingReply {
  public:
    PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
        : m_reply(webkit_script_message_reply_ref(reply)),
          m_context(GRef<JSCContext>::share(context)) {}
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;
    ~PendingReply() { webkit_script_message_reply_unref(m_reply); }

    // Main thread only.
    void send(const std::string& text) {
        JSCValue* value = jsc_value_new_string(m_context.get(), text.c_str());
        webkit_script_message_reply_return_value(m_reply, value);
        g_object_unref(value);
    }

  private:
    WebKitScriptMessageReply* m_reply;
    GRef<JSCContext> m_context;
};

bridge::Reply reply_for(std::unique_ptr<PendingReply> pending) {
    // The sink runs once, on any thread; the pending reply moves to the main thread with it.
    auto holder = std::make_shared<std::unique_ptr<PendingReply>>(std::move(pending));
    return bridge::Reply([holder](Result<bridge::Answer> outcome) {
        std::shared_ptr<PendingReply> reply(std::move(*holder));
        if (!reply) return;
        std::string text = reply_text(outcome);
        if (on_main_thread()) return reply->send(text);
        run_on_main([reply = std::move(reply), text = std::move(text)] { reply->send(text); });
    });
}

using SharedReply = std::shared_ptr<bridge::Reply>;

std::string text_or(const Json& args, const char* key, std::string fallback) {
    if (args.contains(key) && args[key].is_string()) return args[key].get<std::string>();
    return fallback;
}

bool flag(const Json& args, const char* key) {
    return args.contains(key) && args[key].is_boolean() && args[key].get<bool>();
}

class PageBridge {
  public:
    PageBridge(std::shared_ptr<MainWindow> window, std::shared_ptr<AppHandle> app,
               CommandHandler commands, bool trace)
        : m_window(std::move(window)), m_app(std::move(app)), m_commands(std::move(commands)),
          m_trace(trace), m_scope(home()) {}

    // Main thread only.
    void route(const std::string& text, bridge::Reply reply) {
        if (auto nesting = check_json_nesting(text, 1); !nesting)
            return reply.reject(std::move(nesting).error());
        Json request = Json::parse(text, nullptr, false);
        if (request.is_discarded() || !request.is_object())
            return reply.reject("request is not a JSON object");
        Json args = request.contains("args") && request["args"].is_object() ? request["args"]
                                                                            : Json::object();
        const std::string kind = text_or(request, "kind", "");
        if (kind == "invoke") {
            if (!request.contains("cmd") || !request["cmd"].is_string())
                return reply.reject("invoke needs a cmd text");
            return m_commands({request["cmd"].get<std::string>(), std::move(args), m_app, m_window,
                               std::move(reply)});
        }
        if (kind == "shell")
            return shell_operation(text_or(request, "op", ""), args, std::move(reply));
        reply.reject(fill("unknown request kind {}", kind));
    }

  private:
    static std::optional<std::filesystem::path> home() {
        const char* value = std::getenv("HOME");
        if (value == nullptr || value[0] != '/') return std::nullopt;
        return std::filesystem::path(value);
    }

    // Blocking work (files, the keyring) goes to the command workers, never the main loop.
    static void off_main(bridge::Reply reply, std::function<Result<Json>()> work) {
        auto held = std::make_shared<bridge::Reply>(std::move(reply));
        auto started = bridge::TaskPool::shared().submit([held, work = std::move(work)] {
            Result<Json> outcome = work();
            if (outcome)
                held->resolve(std::move(*outcome));
            else
                held->reject(std::move(outcome).error());
        });
        if (!started) held->reject(std::move(started).error());
    }

    void shell_operation(const std::string& op, const Json& args, bridge::Reply reply) {
        if (op == "event.emit") {
            if (!args.contains("event") || !args["event"].is_string())
                return reply.reject("event.emit needs an event name");
            m_window->emit(args["event"].get<std::string>(),
                           args.contains("payload") ? args["payload"] : Json());
            return reply.resolve(nullptr);
        }
        if (op == "dialog.open" || op == "dialog.save")
            return file_dialog(op, args, std::move(reply));
        if (op == "dialog.message" || op == "dialog.ask" || op == "dialog.confirm") {
            return message_box(op, args, std::move(reply));
        }
        if (op == "shell.open") {
            auto opened = open_external(text_or(args, "url", ""));
            return opened ? reply.resolve(nullptr) : reply.reject(std::move(opened).error());
        }
        if (op.starts_with("fs.")) {
            return off_main(std::move(reply), [scope = m_scope, name = op.substr(3), args] {
                return run_file_operation(scope, name, args);
            });
        }
        if (op == "http.fetch") {
            return reply.reject(fill("HTTP through the shell is not allowed (empty scope): {}",
                                     text_or(args, "url", "")));
        }
        if (op == "credential.set" || op == "credential.get" || op == "credential.delete") {
            return credential(op, args, std::move(reply));
        }
        if (op == "app.info") {
            return reply.resolve(
                Json{{"name", std::string(k_product_name)}, {"version", std::string(k_version)}});
        }
        if (op == "window.info") {
            return reply.resolve(
                Json{{"label", m_window->label()}, {"title", std::string(k_product_name)}});
        }
        if (op == "trace.emit" && m_trace) {
            // Measuring only: native events at full speed from a worker.
            auto window = m_window;
            const std::string event = text_or(args, "event", "trace");
            const long count = args.contains("count") && args["count"].is_number_integer()
                                   ? args["count"].get<long>()
                                   : 0;
            return off_main(std::move(reply), [window, event, count]() -> Result<Json> {
                for (long i = 0; i < count; ++i)
                    window->emit(event, Json(i));
                return Json(nullptr);
            });
        }
        reply.reject(fill("unknown shell operation {}", op));
    }

    void file_dialog(const std::string& op, const Json& args, bridge::Reply reply) {
        ChooserSpec spec;
        const bool directory = flag(args, "directory");
        if (op == "dialog.save") {
            spec.kind = FileDialogRequest::Kind::save_file;
            spec.title = text_or(args, "title", "");
            if (spec.title.empty()) spec.title = "파일 저장 위치 선택";
            const std::filesystem::path preset(text_or(args, "defaultPath", ""));
            spec.suggested_name = preset.filename().string();
            if (preset.has_parent_path()) spec.start_folder = preset.parent_path().string();
        } else {
            spec.kind = directory ? FileDialogRequest::Kind::open_directory
                                  : FileDialogRequest::Kind::open_file;
            spec.title = text_or(args, "title", "");
            if (spec.title.empty()) spec.title = directory ? "새 프로젝트 폴더 선택" : "파일 선택";
            spec.multiple = flag(args, "multiple");
        }
        auto held = std::make_shared<bridge::Reply>(std::move(reply));
        show_file_chooser(spec, m_window->gtk_window(),
                          [held, multiple = spec.multiple](std::vector<std::string> paths) {
                              if (paths.empty()) return held->resolve(nullptr);
                              if (!multiple) return held->resolve(Json(std::move(paths.front())));
                              Json list = Json::array();
                              for (auto& path : paths)
                                  list.push_back(std::move(path));
                              held->resolve(std::move(list));
                          });
    }

    void message_box(const std::string& op, const Json& args, bridge::Reply reply) {
        const MessageKind kind = op == "dialog.ask"       ? MessageKind::ask
                                 : op == "dialog.confirm" ? MessageKind::confirm
                                                          : MessageKind::message;
        auto held = std::make_shared<bridge::Reply>(std::move(reply));
        show_message_box(
            m_window->gtk_window(), kind, text_or(args, "title", std::string(k_product_name)),
            text_or(args, "message", ""), text_or(args, "kind", "info"), [held, kind](bool yes) {
                held->resolve(kind == MessageKind::message ? Json(nullptr) : Json(yes));
            });
    }

    void credential(const std::string& op, const Json& args, bridge::Reply reply) {
        if (!args.contains("account") || !args["account"].is_string())
            return reply.reject(fill("{} needs an account", op));
        const std::string account = args["account"].get<std::string>();
        if (op == "credential.set" && (!args.contains("secret") || !args["secret"].is_string())) {
            return reply.reject("credential.set needs a secret text");
        }
        const std::string secret =
            op == "credential.set" ? args["secret"].get<std::string>() : std::string();
        off_main(std::move(reply), [app = m_app, op, account, secret]() -> Result<Json> {
            Credentials& store = app->credentials();
            if (op == "credential.get") {
                auto found = store.read(account);
                if (!found) return Error{std::move(found).error()};
                return *found ? Json(**found) : Json(nullptr);
            }
            auto done =
                op == "credential.set" ? store.store(account, secret) : store.remove(account);
            if (!done) return Error{std::move(done).error()};
            return Json(nullptr);
        });
    }

    std::shared_ptr<MainWindow> m_window;
    std::shared_ptr<AppHandle> m_app;
    CommandHandler m_commands;
    bool m_trace;
    FileScope m_scope;
};

long long monotonic_ns() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                    gpointer data) {
    auto* self = static_cast<PageBridge*>(data);
    char* raw =
        jsc_value_is_string(value) ? jsc_value_to_string(value) : jsc_value_to_json(value, 0);
    const std::string text = raw != nullptr ? raw : "";
    g_free(raw);
    self->route(text,
                reply_for(std::make_unique<PendingReply>(reply, jsc_value_get_context(value))));
    return TRUE;
}

gboolean on_message_traced(WebKitUserContentManager* manager, JSCValue* value,
                           WebKitScriptMessageReply* reply, gpointer data) {
    std::fprintf(stderr, "[TRACE] message %lld\n", monotonic_ns());
    return on_message(manager, value, reply, data);
}

} // namespace

void install_page_bridge(const std::shared_ptr<MainWindow>& window, std::shared_ptr<AppHandle> app,
                         CommandHandler commands, bool trace) {
    // Lives as long as the process: replies may still arrive while the loop winds down.
    auto* bridge = new PageBridge(window, std::move(app), std::move(commands), trace);
    WebKitUserContentManager* manager = window->content_manager();
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, "ulvo",
                                                                           nullptr);
    g_signal_connect(manager, "script-message-with-reply-received::ulvo",
                     trace ? G_CALLBACK(on_message_traced) : G_CALLBACK(on_message), bridge);
}

} // namespace ulvo::shell
