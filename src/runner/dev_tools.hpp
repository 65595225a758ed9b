// Developer tools handed to functions of the platform's entry script.
#pragma once

#include <string>
#include <vector>

#include "common/json.hpp"
#include "common/ports.hpp"
#include "common/result.hpp"

namespace ulvo::runner {

Result<Json> perform_code_review(const AppHandle& app, std::string filepath, std::string notes);
Result<Json> generate_and_run_tests(const AppHandle& app, std::vector<std::string> tests);
Result<Json> generate_documentation(const AppHandle& app, std::vector<Json> docs);
Result<Json> execute_orchestration(const AppHandle& app, Json orchestration);

} // namespace ulvo::runner
