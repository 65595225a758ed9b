// The command table as the product lists it: names, how they run, and keys in order.
#include <gtest/gtest.h>

#include <set>

#include "bridge/command_table.hpp"

namespace ulvo::bridge {
namespace {

// Holds the command table against a list written out by hand, in both directions. The first test
// looks up each listed name and compares its row; the second walks the table itself, so rows that
// the list lacks show up in the counts. A new command therefore needs an entry in the list and a
// new total, and an inline one also a place in the set of inline names.
struct Expected {
    std::string_view name;
    RunMode mode;
    std::vector<std::string_view> keys;
};

// The order of entries is free, since rows are found by name, but the keys inside an entry must
// stand in the order the row decodes them. Listing a name twice would make the size comparison
// below fail.
const std::vector<Expected> k_expected = {
    {"load_config", task, {}},
    {"save_config", task, {"config"}},
    {"save_chat", inline_call, {"item"}},
    {"get_chat_history", inline_call, {}},
    {"delete_chat_record", inline_call, {"id"}},
    {"get_projects", task, {}},
    {"add_project", task, {"name", "path", "description"}},
    {"get_skills", task, {}},
    {"add_skill", task, {"name", "capability"}},
    {"get_connectors", task, {}},
    {"add_connector", task, {"name", "serviceType"}},
    {"get_available_apps", task, {}},
    {"get_installed_apps", task, {}},
    {"install_app", task, {"appId", "config"}},
    {"enable_app", task, {"appId"}},
    {"remove_app", task, {"appId"}},
    {"get_oauth_services", task, {}},
    {"get_project_files", inline_call, {"rootPath"}},
    {"read_file", task, {"path"}},
    {"list_files", task, {"dir"}},
    {"create_file", task, {"path", "content"}},
    {"save_file_to_location", task, {"path", "content"}},
    {"open_file_dialog", task, {}},
    {"save_file_dialog", task, {"suggestedName"}},
    {"execute_terminal_command", task, {"command"}},
    {"upload_avatar", task, {}},
    {"get_auth_status", task, {}},
    {"execute_ulvo_command", task, {"command", "engine"}},
    {"execute_chat_command", task, {"prompt", "engine"}},
    {"execute_dev_command", task, {"prompt", "engine", "autoApprove", "projectPath"}},
    {"execute_claude_stream", task, {"query", "model"}},
    {"apply_patch", task, {"responseText"}},
    {"status_ulvo_models", task, {}},
    {"list_ulvo_models", task, {}},
    {"install_ulvo_models", task, {"model"}},
    {"chat_with_ulvo_model", task, {"model", "message"}},
    {"llm_train", task, {"dataset", "epochs"}},
    {"llm_generate", task, {"prompt", "model", "maxTokens"}},
    {"llm_benchmark", task, {"model"}},
    {"llm_load_pretrained", task, {"model"}},
    {"domain_run", task, {"domain", "query"}},
    {"domain_finetune", task, {"dataset", "outputModel"}},
    {"domain_fact_check", task, {"statement", "category"}},
    {"domain_snappo_reward", task, {"trajectory"}},
    {"domain_deploy_stack", task, {"template", "region"}},
    {"browse_skills", task, {}},
    {"install_skill", task, {"skillId"}},
    {"uninstall_skill", task, {"skillId"}},
    {"browse_connectors", task, {}},
    {"install_connector", task, {"connectorId"}},
    {"uninstall_connector", task, {"connectorId"}},
    {"show_installed", task, {}},
    {"execute_sub_agent", task, {"goal", "agents"}},
    {"run_autonomous_agent", task, {"goal", "maxIterations"}},
    {"get_security_info", inline_call, {}},
    {"run_security_scan", task, {}},
    {"load_security_report", task, {}},
    {"apply_security_patches", task, {"patchTypes"}},
    {"perform_security_scan", task, {"filepath"}},
    {"perform_code_review", task, {"filepath", "notes"}},
    {"generate_and_run_tests", task, {"tests"}},
    {"generate_documentation", task, {"docs"}},
    {"execute_orchestration", task, {"orchestration"}},
    {"discover_agents", task, {}},
    {"enable_agent", task, {"agentId"}},
    {"install_agent", task, {"agentId"}},
    {"setup_oauth", task, {"service", "clientId", "clientSecret"}},
    {"get_npu_info", task, {}},
    {"generate_image", task, {"prompt", "model", "quality", "style", "size"}},
    {"get_image_history", task, {"limit"}},
    {"delete_image", task, {"imageId"}},
    {"amazon_q_query", task, {"question"}},
};

TEST(CommandTable, EveryRowHasItsNameModeAndKeysInOrder) {
    for (const auto& expected : k_expected) {
        const CommandRow* row = find_command(expected.name);
        // Stops the test at the first missing name, since the next lines read through the pointer.
        ASSERT_NE(row, nullptr) << expected.name;
        EXPECT_EQ(row->name, expected.name);
        EXPECT_EQ(row->where, expected.mode) << expected.name;
        // The row's key storage can be longer than the keys in use, so only the first key_count
        // entries are compared: none for load_config, five for generate_image.
        EXPECT_EQ(
            std::vector<std::string_view>(row->keys.begin(), row->keys.begin() + row->key_count),
            expected.keys)
            << expected.name;
    }
}

TEST(CommandTable, NamesAreUniqueAndOnlyTheFiveRunInline) {
    std::set<std::string_view> names;
    std::set<std::string_view> inline_names;
    for (const auto& row : command_table()) {
        // insert() reports false for a name already seen, a duplicate that lookup by name could
        // not reveal.
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        if (row.where == RunMode::inline_call) inline_names.insert(row.name);
    }
    // Comparing whole sets catches both an inline command that became a task and a task that
    // became inline, where it would hold up the calling thread.
    EXPECT_EQ(inline_names,
              (std::set<std::string_view>{"save_chat", "get_chat_history", "delete_chat_record",
                                          "get_project_files", "get_security_info"}));
    // The test above finds every listed name in the table, so equal sizes leave no room for an
    // unlisted row.
    EXPECT_EQ(names.size(), k_expected.size());
    // A second record of the total: removing a command from both the table and the list still
    // fails here.
    EXPECT_EQ(names.size(), 72u) << "the whole command set";
}

} // namespace
} // namespace ulvo::bridge
