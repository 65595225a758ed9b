// The platform's security scan, its patch script, the report file and the single-file scan.
#pragma once

#include <string>
#include <vector>

#include "common/json.hpp"
#include "common/ports.hpp"
#include "common/result.hpp"

namespace ulvo::runner {

Result<std::string> run_security_scan(const AppHandle& app);
Result<std::string> apply_security_patches(std::vector<std::string> patchTypes);
Result<std::string> load_security_report(const AppHandle& app);
Result<Json> perform_security_scan(const AppHandle& app, std::string filepath);

} // namespace ulvo::runner
