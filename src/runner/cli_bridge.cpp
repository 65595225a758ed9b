// Each command only builds its argument list; user texts go unchanged as their own arguments.
#include "runner/cli_bridge.hpp"

#include "common/text_format.hpp"
#include "runner/child_run.hpp"
#include "runner/places.hpp"

namespace ulvo::runner {

// The shared path of all commands below: they differ only in the list they pass, and the exit
// status picks which of the two outputs is answered.
Result<std::string> run_cli_command(std::vector<std::string> arguments) {
    // Python takes everything after the module name as the module's own arguments, so this pair
    // must stand first.
    std::vector<std::string> args{"-m", "src.cli"};
    // The list was taken by value, so its strings can be moved out; it must not be read after
    // this.
    args.insert(args.end(), std::make_move_iterator(arguments.begin()),
                std::make_move_iterator(arguments.end()));
    // With -m, Python looks for src.cli from the working directory, so the platform root has to be
    // set here.
    const auto run = run_decoded(
        {"python3.12", std::move(args), {}, std::filesystem::path(platform_root()), std::nullopt});
    if (!run) return Error{fill("실행 오류: {}", run.error())};
    // Error output of a successful run, such as warnings, is dropped.
    if (run->exit.success()) return trimmed(run->out);
    // What a failed run printed to standard output is dropped, so a child that reports its failure
    // only there gives an empty error text.
    return Error{trimmed(run->err)};
}

Result<std::string> status_ulvo_models() { return run_cli_command({"models", "status"}); }
Result<std::string> list_ulvo_models() { return run_cli_command({"models", "list"}); }
Result<std::string> install_ulvo_models(std::string model) {
    return run_cli_command({"models", "install", std::move(model)});
}
// The message is positional and follows the option: models chat --model <model> <message>.
Result<std::string> chat_with_ulvo_model(std::string model, std::string message) {
    return run_cli_command({"models", "chat", "--model", std::move(model), std::move(message)});
}
// Numbers travel as decimal text, so 3 epochs become "--epochs" and "3" as two arguments. No range
// is checked here, so zero and negative values are passed on too.
Result<std::string> llm_train(std::string dataset, std::int32_t epochs) {
    return run_cli_command({"local-llm", "train", "--dataset", std::move(dataset), "--epochs",
                            std::to_string(epochs)});
}
// Here the positional prompt comes before the options, unlike the chat message above.
Result<std::string> llm_generate(std::string prompt, std::string model, std::int32_t max_tokens) {
    return run_cli_command({"local-llm", "generate", std::move(prompt), "--model", std::move(model),
                            "--max-tokens", std::to_string(max_tokens)});
}
Result<std::string> llm_benchmark(std::string model) {
    return run_cli_command({"local-llm", "benchmark", "--model", std::move(model)});
}
Result<std::string> llm_load_pretrained(std::string model) {
    return run_cli_command({"local-llm", "load-pretrained", "--model", std::move(model)});
}
Result<std::string> domain_run(std::string domain, std::string query) {
    return run_cli_command(
        {"domain-intel", "run", "--domain", std::move(domain), std::move(query)});
}
// The output model's name is passed under --output, not under an option of its own name.
Result<std::string> domain_finetune(std::string dataset, std::string output_model) {
    return run_cli_command({"domain-intel", "finetune", "--dataset", std::move(dataset), "--output",
                            std::move(output_model)});
}
Result<std::string> domain_fact_check(std::string statement, std::string category) {
    return run_cli_command(
        {"domain-intel", "fact-check", std::move(statement), "--category", std::move(category)});
}
Result<std::string> domain_snappo_reward(std::string trajectory) {
    return run_cli_command({"domain-intel", "snappo-reward", std::move(trajectory)});
}
// Both values are passed on as given; an empty region still occupies its place after --region, so
// the list keeps its shape.
Result<std::string> domain_deploy_stack(std::string template_name, std::string region) {
    return run_cli_command({"domain-intel", "deploy-stack", "--template", std::move(template_name),
                            "--region", std::move(region)});
}
Result<std::string> browse_skills() { return run_cli_command({"marketplace", "browse-skills"}); }
Result<std::string> install_skill(std::string skill_id) {
    return run_cli_command({"marketplace", "install-skill", "--id", std::move(skill_id)});
}
Result<std::string> uninstall_skill(std::string skill_id) {
    return run_cli_command({"marketplace", "uninstall-skill", "--id", std::move(skill_id)});
}
Result<std::string> browse_connectors() {
    return run_cli_command({"marketplace", "browse-connectors"});
}
Result<std::string> install_connector(std::string connector_id) {
    return run_cli_command({"marketplace", "install-connector", "--id", std::move(connector_id)});
}
Result<std::string> uninstall_connector(std::string connector_id) {
    return run_cli_command({"marketplace", "uninstall-connector", "--id", std::move(connector_id)});
}
Result<std::string> show_installed() { return run_cli_command({"marketplace", "installed"}); }
// Asks the package for JSON, but the answer stays trimmed text: nothing here parses it or checks
// its form.
Result<std::string> execute_sub_agent(std::string goal, std::string agents) {
    return run_cli_command(
        {"sub-agent", std::move(goal), "--agents", std::move(agents), "--output", "json"});
}
// The goal goes under --goal here, while execute_sub_agent passes it as a positional argument. The
// iteration limit is only handed on; no timeout is set here, so the calling thread waits as long
// as the child runs.
Result<std::string> run_autonomous_agent(std::string goal, std::int32_t max_iterations) {
    return run_cli_command({"autonomous-agent", "--goal", std::move(goal), "--max-iterations",
                            std::to_string(max_iterations)});
}

} // namespace ulvo::runner
