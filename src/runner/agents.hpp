// Agents, OAuth connectors and the accelerator report, through the platform's core modules.
#pragma once

#include <string>
#include <vector>

#include "common/result.hpp"
#include "workspace/records.hpp"

namespace ulvo::runner {

// The five agents answered whenever the platform yields none.
std::vector<workspace::Agent> built_in_agents();

std::vector<workspace::Agent> discover_agents();
Result<void> enable_agent(std::string agentId);
Result<void> install_agent(std::string agentId);
// The client secret reaches the child only through its standard input.
Result<void> setup_oauth(const std::string& service, const std::string& clientId,
                         std::string clientSecret);
Result<workspace::NPUInfo> get_npu_info();

} // namespace ulvo::runner
