// The command table. Keys stand in decoding order; the application handle and the calling
// window are taken from the call by the handlers' parameter types.
#include "bridge/command_table.hpp"

#include <unordered_map>

#include "runner/agents.hpp"
#include "runner/amazon_q.hpp"
#include "runner/cli_bridge.hpp"
#include "runner/dev_tools.hpp"
#include "runner/engine_runs.hpp"
#include "runner/images.hpp"
#include "runner/launcher_runs.hpp"
#include "runner/security_info.hpp"
#include "runner/security_scan.hpp"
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

// Binds each command name the page can call to its handler, its run mode and its argument keys.
// dispatch_command gets a row from find_command, and dispatch_row then runs it at once on the
// calling thread (inline_call) or on the task pool (task). Keys pair with the handler's keyed
// parameters by position; the compiler checks their number, at most 8, but not their spelling or
// order. For add_project, "name" is decoded first; if "path" then fails, the call is answered with
// that error, "description" is not read and the handler does not run. Swapping two keys of the
// same type would compile and pass the values crosswise.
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
    row<runner::execute_ulvo_command>("execute_ulvo_command", task, "command", "engine"),
    row<runner::execute_chat_command>("execute_chat_command", task, "prompt", "engine"),
    row<runner::execute_dev_command>("execute_dev_command", task, "prompt", "engine", "autoApprove",
                                     "projectPath"),
    row<runner::execute_claude_stream>("execute_claude_stream", task, "query", "model"),
    row<runner::apply_patch>("apply_patch", task, "responseText"),
    row<runner::status_ulvo_models>("status_ulvo_models", task),
    row<runner::list_ulvo_models>("list_ulvo_models", task),
    row<runner::install_ulvo_models>("install_ulvo_models", task, "model"),
    row<runner::chat_with_ulvo_model>("chat_with_ulvo_model", task, "model", "message"),
    row<runner::llm_train>("llm_train", task, "dataset", "epochs"),
    row<runner::llm_generate>("llm_generate", task, "prompt", "model", "maxTokens"),
    row<runner::llm_benchmark>("llm_benchmark", task, "model"),
    row<runner::llm_load_pretrained>("llm_load_pretrained", task, "model"),
    row<runner::domain_run>("domain_run", task, "domain", "query"),
    row<runner::domain_finetune>("domain_finetune", task, "dataset", "outputModel"),
    row<runner::domain_fact_check>("domain_fact_check", task, "statement", "category"),
    row<runner::domain_snappo_reward>("domain_snappo_reward", task, "trajectory"),
    row<runner::domain_deploy_stack>("domain_deploy_stack", task, "template", "region"),
    row<runner::browse_skills>("browse_skills", task),
    row<runner::install_skill>("install_skill", task, "skillId"),
    row<runner::uninstall_skill>("uninstall_skill", task, "skillId"),
    row<runner::browse_connectors>("browse_connectors", task),
    row<runner::install_connector>("install_connector", task, "connectorId"),
    row<runner::uninstall_connector>("uninstall_connector", task, "connectorId"),
    row<runner::show_installed>("show_installed", task),
    row<runner::execute_sub_agent>("execute_sub_agent", task, "goal", "agents"),
    row<runner::run_autonomous_agent>("run_autonomous_agent", task, "goal", "maxIterations"),
    row<runner::get_security_info>("get_security_info", inline_call),
    row<runner::run_security_scan>("run_security_scan", task),
    row<runner::load_security_report>("load_security_report", task),
    row<runner::apply_security_patches>("apply_security_patches", task, "patchTypes"),
    row<runner::perform_security_scan>("perform_security_scan", task, "filepath"),
    row<runner::perform_code_review>("perform_code_review", task, "filepath", "notes"),
    row<runner::generate_and_run_tests>("generate_and_run_tests", task, "tests"),
    row<runner::generate_documentation>("generate_documentation", task, "docs"),
    row<runner::execute_orchestration>("execute_orchestration", task, "orchestration"),
    row<runner::discover_agents>("discover_agents", task),
    row<runner::enable_agent>("enable_agent", task, "agentId"),
    row<runner::install_agent>("install_agent", task, "agentId"),
    row<runner::setup_oauth>("setup_oauth", task, "service", "clientId", "clientSecret"),
    row<runner::get_npu_info>("get_npu_info", task),
    row<runner::generate_image>("generate_image", task, "prompt", "model", "quality", "style",
                                "size"),
    row<runner::get_image_history>("get_image_history", task, "limit"),
    row<runner::delete_image>("delete_image", task, "imageId"),
    row<runner::amazon_q_query>("amazon_q_query", task, "question"),
};

} // namespace

// The span refers to the array itself, with its length taken from the array type, so nothing is
// copied and the view stays valid for the whole program. The array is a compile-time constant, so
// it can be read even while other static objects are still being initialised.
std::span<const CommandRow> command_table() { return k_rows; }

// The returned pointer leads into k_rows and so outlives every call. dispatch_row depends on this:
// its pool task captures the row by reference and may run after the dispatcher has returned. On
// nullptr, dispatch_command rejects the call with "command NAME not found".
const CommandRow* find_command(std::string_view name) {
    // The index is built once, on the first lookup. Initialisation of a local static is
    // thread-safe, and afterwards the const map is only read, so lookups from several threads need
    // no lock.
    static const auto index = [] {
        std::unordered_map<std::string_view, const CommandRow*> map;
        // `r` has to be a reference: the address of a loop copy would dangle after each turn. The
        // map's keys are views of the names in the rows, which are string literals, so no text is
        // copied. emplace keeps the entry already there, so if two rows shared a name, the earlier
        // would win and the later could be reached only through command_table().
        for (const auto& r : k_rows)
            map.emplace(r.name, &r);
        // Moving the map out of the lambda leaves its pointers valid, since they point at the rows
        // and not into the map.
        return map;
    }();
    // Hash and equality both work on the exact bytes, so "Load_Config" or a name with a trailing
    // space finds nothing. An empty name is looked up like any other.
    const auto it = index.find(name);
    return it == index.end() ? nullptr : it->second;
}

} // namespace ulvo::bridge
