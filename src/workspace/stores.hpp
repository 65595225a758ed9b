// The ecosystem directory and its project, skill and connector stores.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"
#include "workspace/records.hpp"

namespace ulvo::workspace {

// `file_name` inside $HOME/.ulvo/ecosystem ("." in place of a HOME that is unset or not
// UTF-8); the directory is created when missing, by reads too, and a failure to create it is
// left to the file operation that follows.
std::filesystem::path get_ecosystem_path(std::string_view file_name);

// Each read answers the stored list, or the built-in one while the store file is missing.
// Each add appends one record whose id counts the records already stored.
Result<std::vector<Project>> get_projects();
Result<Project> add_project(std::string name, std::string path, std::string description);

Result<std::vector<Skill>> get_skills();
Result<Skill> add_skill(std::string name, std::string capability);

Result<std::vector<Connector>> get_connectors();
Result<Connector> add_connector(std::string name, std::string serviceType);

} // namespace ulvo::workspace
