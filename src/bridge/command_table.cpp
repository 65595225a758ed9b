// The command table. Keys stand in decoding order; the application handle and the calling
// window are taken from the call by the handlers' parameter types.
#include "bridge/command_table.hpp"

#include <unordered_map>

#include "runner/security_info.hpp"
#include "workspace/apps.hpp"
#include "workspace/config.hpp"
#include "workspace/file_dialogs.hpp"
#include "workspace/file_tree.hpp"
#include "workspace/history.hpp"
#include "workspace/oauth.hpp"
#include "workspace/plain_files.hpp"
#include "workspace/stores.hpp"
#include "workspace/stubs.hpp"
#include "workspace/terminal.hpp"

namespace ulvo::bridge {
namespace {

using namespace workspace;

constexpr CommandRow k_rows[] = {
    row<load_config>("load_config", task),
    row<save_config>("save_config", task, "config"),
    row<save_chat>("save_chat", inline_call, "item"),
    row<get_chat_history>("get_chat_history", inline_call),
    row<delete_chat_record>("delete_chat_record", inline_call, "id"),
    row<get_projects>("get_projects", task),
    row<add_project>("add_project", task, "name", "path", "description"),
    row<get_skills>("get_skills", task),
    row<add_skill>("add_skill", task, "name", "capability"),
    row<get_connectors>("get_connectors", task),
    row<add_connector>("add_connector", task, "name", "serviceType"),
    row<get_available_apps>("get_available_apps", task),
    row<get_installed_apps>("get_installed_apps", task),
    row<install_app>("install_app", task, "appId", "config"),
    row<enable_app>("enable_app", task, "appId"),
    row<remove_app>("remove_app", task, "appId"),
    row<get_oauth_services>("get_oauth_services", task),
    row<get_project_files>("get_project_files", inline_call, "rootPath"),
    row<read_file>("read_file", task, "path"),
    row<list_files>("list_files", task, "dir"),
    row<create_file>("create_file", task, "path", "content"),
    row<save_file_to_location>("save_file_to_location", task, "path", "content"),
    row<open_file_dialog>("open_file_dialog", task),
    row<save_file_dialog>("save_file_dialog", task, "suggestedName"),
    row<execute_terminal_command>("execute_terminal_command", task, "command"),
    row<upload_avatar>("upload_avatar", task),
    row<get_auth_status>("get_auth_status", task),
    row<runner::get_security_info>("get_security_info", inline_call),
};

} // namespace

std::span<const CommandRow> command_table() { return k_rows; }

const CommandRow* find_command(std::string_view name) {
    static const auto index = [] {
        std::unordered_map<std::string_view, const CommandRow*> map;
        for (const auto& r : k_rows) map.emplace(r.name, &r);
        return map;
    }();
    const auto it = index.find(name);
    return it == index.end() ? nullptr : it->second;
}

} // namespace ulvo::bridge
