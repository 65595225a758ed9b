// The command table as the product lists it: names, how they run, and keys in order.
#include <gtest/gtest.h>

#include <set>

#include "bridge/command_table.hpp"

namespace ulvo::bridge {
namespace {

struct Expected {
    std::string_view name;
    RunMode mode;
    std::vector<std::string_view> keys;
};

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
    {"get_security_info", inline_call, {}},
};

TEST(CommandTable, EveryRowHasItsNameModeAndKeysInOrder) {
    for (const auto& expected : k_expected) {
        const CommandRow* row = find_command(expected.name);
        ASSERT_NE(row, nullptr) << expected.name;
        EXPECT_EQ(row->name, expected.name);
        EXPECT_EQ(row->mode, expected.mode) << expected.name;
        EXPECT_EQ(std::vector<std::string_view>(row->keys.begin(), row->keys.begin() + row->key_count), expected.keys)
            << expected.name;
    }
}

TEST(CommandTable, NamesAreUniqueAndOnlyTheFiveRunInline) {
    std::set<std::string_view> names;
    std::set<std::string_view> inline_names;
    for (const auto& row : command_table()) {
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        if (row.mode == RunMode::inline_call) inline_names.insert(row.name);
    }
    EXPECT_EQ(inline_names, (std::set<std::string_view>{"save_chat", "get_chat_history", "delete_chat_record",
                                                         "get_project_files", "get_security_info"}));
    EXPECT_EQ(names.size(), k_expected.size());
}

} // namespace
} // namespace ulvo::bridge
