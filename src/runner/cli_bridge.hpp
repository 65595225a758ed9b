// The command-line bridge: commands that run the platform's package src.cli with an argument
// list and answer its output.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/result.hpp"

namespace ulvo::runner {

// Any thread but the main thread: each blocks until the package has ended.

// python3.12 -m src.cli <arguments> in the platform root. Success: the output, trimmed;
// failure: the error output, trimmed (possibly empty); a start failure: "실행 오류: {}".
Result<std::string> run_cli_command(std::vector<std::string> arguments);

Result<std::string> status_ulvo_models();
Result<std::string> list_ulvo_models();
Result<std::string> install_ulvo_models(std::string model);
Result<std::string> chat_with_ulvo_model(std::string model, std::string message);
Result<std::string> llm_train(std::string dataset, std::int32_t epochs);
Result<std::string> llm_generate(std::string prompt, std::string model, std::int32_t max_tokens);
Result<std::string> llm_benchmark(std::string model);
Result<std::string> llm_load_pretrained(std::string model);
Result<std::string> domain_run(std::string domain, std::string query);
Result<std::string> domain_finetune(std::string dataset, std::string output_model);
Result<std::string> domain_fact_check(std::string statement, std::string category);
Result<std::string> domain_snappo_reward(std::string trajectory);
Result<std::string> domain_deploy_stack(std::string template_name, std::string region);
Result<std::string> browse_skills();
Result<std::string> install_skill(std::string skill_id);
Result<std::string> uninstall_skill(std::string skill_id);
Result<std::string> browse_connectors();
Result<std::string> install_connector(std::string connector_id);
Result<std::string> uninstall_connector(std::string connector_id);
Result<std::string> show_installed();
Result<std::string> execute_sub_agent(std::string goal, std::string agents);
Result<std::string> run_autonomous_agent(std::string goal, std::int32_t max_iterations);

} // namespace ulvo::runner
