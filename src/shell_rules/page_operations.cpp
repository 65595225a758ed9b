// The page's shell operations: events, dialogs, shell open, files, HTTP (always refused),
// credentials, information, and the measuring operation; and the routing of one page request.
#include "shell_rules/page_operations.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "common/app_identity.hpp"
#include "common/json_nesting.hpp"
#include "common/text_format.hpp"
#include "shell_rules/file_operations.hpp"

namespace ulvo::shell_rules {
namespace {

using enum OperationThread;

// An absent payload is sent as JSON null, so the event carries a payload either way.
void event_emit(PageHost& host, const std::string& event, const std::optional<Json>& payload) {
    host.window().emit(event, payload.value_or(Json(nullptr)));
}

// One path, a list of paths (multiple) or null when the user cancelled.
void answer_chosen(bridge::Reply& reply, bool multiple, std::vector<std::string> paths) {
    // Cancelling has to be handled first, because front() below needs at least one path.
    if (paths.empty()) return reply.resolve(nullptr);
    // The form follows what was asked for, not how many were chosen: with multiple set, a single
    // path still comes back as a list of one.
    if (!multiple) return reply.resolve(Json(std::move(paths.front())));
    Json list = Json::array();
    for (auto& path : paths)
        list.push_back(std::move(path));
    reply.resolve(std::move(list));
}

// The answer comes later, from the callback. std::function needs a copyable callable, so the reply
// is moved behind a shared pointer, and `multiple` is copied because `spec` is a local of the
// caller that may be gone by then.
void choose(PageHost& host, const ChooserSpec& spec, bridge::Reply reply) {
    auto held = std::make_shared<bridge::Reply>(std::move(reply));
    host.choose_files(spec, [held, multiple = spec.multiple](std::vector<std::string> paths) {
        answer_chosen(*held, multiple, std::move(paths));
    });
}

void dialog_open(PageHost& host, std::optional<bool> directory, std::optional<bool> multiple,
                 const std::optional<std::string>& title, bridge::Reply reply) {
    ChooserSpec spec;
    const bool folder = directory.value_or(false);
    spec.kind =
        folder ? FileDialogRequest::Kind::open_directory : FileDialogRequest::Kind::open_file;
    spec.title = title.value_or("");
    // An empty title counts as a missing one, and the default depends on whether a folder or a
    // file is wanted.
    if (spec.title.empty()) spec.title = folder ? "새 프로젝트 폴더 선택" : "파일 선택";
    spec.multiple = multiple.value_or(false);
    choose(host, spec, std::move(reply));
}

void dialog_save(PageHost& host, const std::optional<std::string>& title,
                 const std::optional<std::string>& default_path, bridge::Reply reply) {
    ChooserSpec spec;
    spec.kind = FileDialogRequest::Kind::save_file;
    spec.title = title.value_or("");
    if (spec.title.empty()) spec.title = "파일 저장 위치 선택";
    // Split into name and folder: "/home/a/notes.txt" presets "notes.txt" in "/home/a", a bare
    // "notes.txt" sets no folder, and "/home/a/" gives the folder with an empty name.
    const std::filesystem::path preset(default_path.value_or(""));
    spec.suggested_name = preset.filename().string();
    if (preset.has_parent_path()) spec.start_folder = preset.parent_path().string();
    choose(host, spec, std::move(reply));
}

void message_box(PageHost& host, MessageKind kind, std::string message,
                 const std::optional<std::string>& title, const std::optional<std::string>& level,
                 bridge::Reply reply) {
    // Unlike in the file dialogs, only a missing title is replaced here; an empty one given by the
    // page is kept.
    const MessageSpec spec{kind, title.value_or(std::string(k_product_name)), std::move(message),
                           level.value_or("info")};
    auto held = std::make_shared<bridge::Reply>(std::move(reply));
    host.show_message(spec, [held, kind](bool yes) {
        // A plain message has nothing to decide, so it answers null whichever way it was closed;
        // ask and confirm answer true or false.
        held->resolve(kind == MessageKind::message ? Json(nullptr) : Json(yes));
    });
}

// The kind is a template argument so that each kind is a function of its own, which the table can
// name without taking the kind from the page's arguments.
template <MessageKind Kind>
void dialog_box(PageHost& host, std::string message, const std::optional<std::string>& title,
                const std::optional<std::string>& level, bridge::Reply reply) {
    message_box(host, Kind, std::move(message), title, level, std::move(reply));
}

// The rule has to be applied here, before the call: open_outside relies on its caller having
// checked the URL.
Result<void> shell_open(PageHost& host, const std::string& url) {
    if (!shell_open_allowed(url)) return Error{fill("shell open refused by the URL rule: {}", url)};
    return host.open_outside(url);
}

// Takes no host and fails for every URL. The URL is only quoted in the error text, where a missing
// one leaves nothing after the colon.
Result<void> http_fetch(const std::optional<std::string>& url) {
    return Error{fill("HTTP through the shell is not allowed (empty scope): {}", url.value_or(""))};
}

Result<void> credential_set(PageHost& host, const std::string& account, const std::string& secret) {
    return host.credentials().store(account, secret);
}

Result<std::optional<std::string>> credential_get(PageHost& host, const std::string& account) {
    return host.credentials().read(account);
}

Result<void> credential_delete(PageHost& host, const std::string& account) {
    return host.credentials().remove(account);
}

Json app_info() {
    return Json{{"name", std::string(k_product_name)}, {"version", std::string(k_version)}};
}

// The label is asked of the window, while the title is the constant product name and not read from
// the window.
Json window_info(PageHost& host) {
    return Json{{"label", host.window().label()}, {"title", std::string(k_product_name)}};
}

// Measuring only: native events at full speed from a worker.
void trace_emit(PageHost& host, const std::optional<std::string>& event,
                std::optional<std::int32_t> count) {
    const std::string name = event.value_or("trace");
    // A count of 3 emits the payloads 0, 1 and 2; a missing, zero or negative count emits nothing.
    for (std::int32_t i = 0; i < count.value_or(0); ++i)
        host.window().emit(name, Json(i));
}

// The argument names after the thread stand in the order of the function's parameters, host and
// reply left out, so changing a signature means changing its row. Dialogs and shell.open are on
// main because the host allows those calls only there; file and credential operations may block
// and go to a worker.
constexpr PageOperationRow k_rows[] = {
    operation<event_emit>("event.emit", main, "event", "payload"),
    operation<dialog_open>("dialog.open", main, "directory", "multiple", "title"),
    operation<dialog_save>("dialog.save", main, "title", "defaultPath"),
    operation<dialog_box<MessageKind::message>>("dialog.message", main, "message", "title", "kind"),
    operation<dialog_box<MessageKind::ask>>("dialog.ask", main, "message", "title", "kind"),
    operation<dialog_box<MessageKind::confirm>>("dialog.confirm", main, "message", "title", "kind"),
    operation<shell_open>("shell.open", main, "url"),
    operation<files::read_file>("fs.readFile", worker, "path"),
    operation<files::read_text_file>("fs.readTextFile", worker, "path"),
    operation<files::write_file>("fs.writeFile", worker, "path", "contents"),
    operation<files::read_dir>("fs.readDir", worker, "path", "recursive"),
    operation<files::copy_file>("fs.copyFile", worker, "path", "destination"),
    operation<files::create_dir>("fs.createDir", worker, "path", "recursive"),
    operation<files::remove_dir>("fs.removeDir", worker, "path", "recursive"),
    operation<files::remove_file>("fs.removeFile", worker, "path"),
    operation<files::rename>("fs.rename", worker, "path", "newPath"),
    operation<files::exists>("fs.exists", worker, "path"),
    operation<http_fetch>("http.fetch", main, "url"),
    operation<credential_set>("credential.set", worker, "account", "secret"),
    operation<credential_get>("credential.get", worker, "account"),
    operation<credential_delete>("credential.delete", worker, "account"),
    operation<app_info>("app.info", main),
    operation<window_info>("window.info", main),
};

// Kept apart from k_rows so that page_operation_table does not list them and a lookup reaches them
// only while tracing.
constexpr PageOperationRow k_trace_rows[] = {
    operation<trace_emit>("trace.emit", worker, "event", "count"),
};

// The pointer refers to a row of a static table, so it can be kept after the lookup, as the
// worker's callback does.
const PageOperationRow* find_in(std::span<const PageOperationRow> rows, std::string_view name) {
    for (const PageOperationRow& row : rows) {
        if (row.name == name) return &row;
    }
    return nullptr;
}

} // namespace

std::span<const PageOperationRow> page_operation_table() { return k_rows; }

const PageOperationRow* find_page_operation(std::string_view name, bool tracing) {
    if (const PageOperationRow* row = find_in(k_rows, name)) return row;
    return tracing ? find_in(k_trace_rows, name) : nullptr;
}

// Call it on the main thread: rows marked main run directly on the calling thread, and
// run_blocking may be called only from there.
void run_page_operation(std::string_view name, Json args, PageHost& host, bridge::Reply reply) {
    const PageOperationRow* row = find_page_operation(name, host.tracing());
    if (row == nullptr) return reply.reject(fill("unknown shell operation {}", name));
    if (row->where == OperationThread::main) {
        // This call lives only until the function returns, so an operation that answers later has
        // to take the reply out of it, as the dialogs do by moving it into their callbacks.
        PageCall call{std::move(args), host, std::move(reply)};
        return bridge::run_guarded("shell operation", *row, call);
    }
    // Shared between the worker's callback and the failure branch below. When run_blocking fails
    // the work never runs, so the reply is still unused and rejecting it here cannot answer twice.
    auto call = std::make_shared<PageCall>(PageCall{std::move(args), host, std::move(reply)});
    if (auto started =
            host.run_blocking([row, call] { bridge::run_guarded("shell operation", *row, *call); });
        !started)
        call->reply.reject(std::move(started).error());
}

// Every path either answers the reply itself or moves it on to exactly one receiver, so a new
// branch must return after doing so.
void route_page_request(std::string_view text, PageHost& host, bridge::Reply reply,
                        const std::function<void(std::string, Json, bridge::Reply)>& invoke) {
    // Checked on the raw text, before the parser builds nested values from it.
    if (auto nesting = check_json_nesting(text, 1); !nesting)
        return reply.reject(std::move(nesting).error());
    // Exceptions are turned off, so malformed text comes back as a discarded value and is rejected
    // together with valid JSON that is not an object.
    Json request = Json::parse(text, nullptr, false);
    if (request.is_discarded() || !request.is_object())
        return reply.reject("request is not a JSON object");
    // Missing arguments and ones of another type, such as a list, both become an empty object, so
    // the receivers can count on an object. The value is moved out of the request, which is read
    // afterwards only for other keys.
    Json args = request.contains("args") && request["args"].is_object() ? std::move(request["args"])
                                                                        : Json::object();
    const Json* kind = bridge::find_argument(request, "kind");
    const std::string kind_text =
        kind != nullptr && kind->is_string() ? kind->get<std::string>() : "";
    if (kind_text == "invoke") {
        const Json* name = bridge::find_argument(request, "cmd");
        if (name == nullptr || !name->is_string()) return reply.reject("invoke needs a cmd text");
        return invoke(name->get<std::string>(), std::move(args), std::move(reply));
    }
    if (kind_text == "shell") {
        const Json* op = bridge::find_argument(request, "op");
        // A missing or non-text op is not rejected here; it goes on as a name without a row, and
        // the lookup's failure answers it.
        const std::string name = op != nullptr && op->is_string() ? op->get<std::string>() : "";
        return run_page_operation(name, std::move(args), host, std::move(reply));
    }
    reply.reject(fill("unknown request kind {}", kind_text));
}

} // namespace ulvo::shell_rules
