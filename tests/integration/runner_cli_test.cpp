// The 22 command-line commands against the stand-in's src.cli package: argument lists,
// working directory, answers and failures.
#include "integration/runner_fixture.hpp"

namespace ulvo {
namespace {

namespace fs = std::filesystem;

struct CliCase {
    const char* command;
    const char* args;
    const char* argv;   // after "-m src.cli"
    const char* answer; // the whole answer, "ok:..." or "err:..."
};

// In this order: uninstalls follow their installs.
const CliCase k_cases[] = {
    {"status_ulvo_models", "{}", R"(["models","status"])",
     "ok:\"model service: ready\\nmodels available: 3\""},
    {"list_ulvo_models", "{}", R"(["models","list"])",
     "ok:\"ulvo-coder-7b\\nulvo-chat-3b\\nulvo-embed-small\""},
    {"install_ulvo_models", R"({"model":"ulvo-chat-3b"})", R"(["models","install","ulvo-chat-3b"])",
     R"(ok:"installed ulvo-chat-3b")"},
    {"chat_with_ulvo_model", R"({"model":"ulvo-chat-3b","message":"-v 안녕"})",
     R"(["models","chat","--model","ulvo-chat-3b","-v 안녕"])", R"(ok:"ulvo-chat-3b: -v 안녕")"},
    {"llm_train", R"({"dataset":"data set.jsonl","epochs":-2147483648})",
     R"(["local-llm","train","--dataset","data set.jsonl","--epochs","-2147483648"])",
     R"(ok:"trained on data set.jsonl for -2147483648 epochs")"},
    {"llm_generate", R"({"prompt":"write \"x\"","model":"m","maxTokens":-1})",
     R"(["local-llm","generate","write \"x\"","--model","m","--max-tokens","-1"])",
     R"x(ok:"m: write \"x\" (max tokens -1)")x"},
    {"llm_benchmark", R"({"model":"m"})", R"(["local-llm","benchmark","--model","m"])",
     R"(ok:"benchmark m: 42.0 tokens/s")"},
    {"llm_load_pretrained", R"({"model":"m"})", R"(["local-llm","load-pretrained","--model","m"])",
     R"(ok:"loaded pretrained m")"},
    {"domain_run", R"({"domain":"law","query":"q; rm -rf /"})",
     R"(["domain-intel","run","--domain","law","q; rm -rf /"])", R"(ok:"[law] q; rm -rf /")"},
    {"domain_finetune", R"({"dataset":"d","outputModel":"o"})",
     R"(["domain-intel","finetune","--dataset","d","--output","o"])",
     R"(ok:"fine-tuned d into o")"},
    {"domain_fact_check", R"({"statement":"s","category":"c"})",
     R"(["domain-intel","fact-check","s","--category","c"])", R"(ok:"c: unverified: s")"},
    {"domain_snappo_reward", R"({"trajectory":"a b c"})",
     R"(["domain-intel","snappo-reward","a b c"])", R"(ok:"reward: 0.3")"},
    {"domain_deploy_stack", R"({"template":"t","region":"r"})",
     R"(["domain-intel","deploy-stack","--template","t","--region","r"])",
     R"(ok:"deployed t to r")"},
    {"browse_skills", "{}", R"(["marketplace","browse-skills"])",
     "ok:\"code-review: Code Review\\ntest-writer: Test Writer\\ndoc-writer: Doc Writer\""},
    {"install_skill", R"({"skillId":"code-review"})",
     R"(["marketplace","install-skill","--id","code-review"])",
     R"(ok:"installed skill code-review")"},
    {"uninstall_skill", R"({"skillId":"code-review"})",
     R"(["marketplace","uninstall-skill","--id","code-review"])",
     R"(ok:"uninstalled skill code-review")"},
    {"browse_connectors", "{}", R"(["marketplace","browse-connectors"])",
     "ok:\"github: GitHub\\nslack: Slack\\njira: Jira\""},
    {"install_connector", R"({"connectorId":"github"})",
     R"(["marketplace","install-connector","--id","github"])",
     R"(ok:"installed connector github")"},
    {"show_installed", "{}", R"(["marketplace","installed"])",
     "ok:\"skills: (none)\\nconnectors: github\""},
    {"uninstall_connector", R"({"connectorId":"github"})",
     R"(["marketplace","uninstall-connector","--id","github"])",
     R"(ok:"uninstalled connector github")"},
    {"execute_sub_agent", R"({"goal":"g","agents":"a,b"})",
     R"(["sub-agent","g","--agents","a,b","--output","json"])",
     R"(ok:"{\"goal\": \"g\", \"agents\": [\"a\", \"b\"], \"results\": [{\"agent\": \"a\", \"status\": \"done\", \"summary\": \"a: g\"}, {\"agent\": \"b\", \"status\": \"done\", \"summary\": \"b: g\"}]}")"},
    {"run_autonomous_agent", R"({"goal":"g","maxIterations":0})",
     R"(["autonomous-agent","--goal","g","--max-iterations","0"])",
     "ok:\"goal: g\\niterations: 0\\nstatus: completed\""},
};

class CliBridge : public test::RunnerTest {};

// Values with spaces, quotes, a leading dash or shell characters must arrive as one argument each.
// "q; rm -rf /" comes back whole as the query, which shows that no shell splits or runs it.
TEST_F(CliBridge, EachCommandPassesItsArgumentListAndAnswersTheTrimmedOutput) {
    // The rows depend on each other: "installed" lists github but no skill because code-review was
    // removed two rows after browse-skills, while github is removed only in the row after it.
    for (const auto& c : k_cases)
        EXPECT_EQ(call(c.command, Json::parse(c.args)).text(), c.answer) << c.command;
    const auto recorded = calls();
    // Stops here on a mismatch, since the loop below uses the index of a recorded call to pick its
    // table row.
    ASSERT_EQ(recorded.size(), std::size(k_cases));
    for (std::size_t i = 0; i < recorded.size(); ++i) {
        SCOPED_TRACE(k_cases[i].command);
        EXPECT_EQ(recorded[i]["argv"], Json::parse(k_cases[i].argv));
        // Compared as text, so symbolic links in the root must be resolved first.
        EXPECT_EQ(recorded[i]["cwd"], fs::canonical(platform.root()).string());
        // Nothing is added to the environment.
        for (const auto& value : recorded[i]["env"])
            EXPECT_EQ(value, nullptr);
    }
}

// The answer carries no text of its own, neither a prefix nor the exit code or signal.
TEST_F(CliBridge, AFailingChildAnswersItsTrimmedErrorOutputAlone) {
    EXPECT_EQ(call("install_ulvo_models", {{"model", "nope"}}).text(), "err:unknown model: nope");
    set("ULVO_STANDIN_TARGET", "cli.models.status");
    set("ULVO_STANDIN_EXIT", "1");
    // With no error output at all, what remains is an empty error.
    EXPECT_EQ(call("status_ulvo_models", Json::object()).text(), "err:");
    set("ULVO_STANDIN_EXIT", std::nullopt);
    set("ULVO_STANDIN_SIGNAL", "9");
    set("ULVO_STANDIN_STDERR", "\n killed soon \n");
    // A child killed by signal 9 is treated like one that exits with a failure: its error output,
    // trimmed at both ends, is the answer.
    EXPECT_EQ(call("status_ulvo_models", Json::object()).text(), "err:killed soon");
}

// 300000 bytes exceed what a Linux pipe holds by default (65536), so the child would block forever
// if its error output were not read while the run waits for its standard output.
TEST_F(CliBridge, OutputIsDecodedLossilyAndTrimmedAfterAnyAmountOfErrorOutput) {
    set("ULVO_STANDIN_TARGET", "cli.models.list");
    set("ULVO_STANDIN_STDOUT", "\n\n  ok \xFF \n\n");
    set("ULVO_STANDIN_STDERR_FILL", "300000");
    // The byte FF becomes U+FFFD, written EF BF BD. Trimming touches the ends only, so the space
    // inside "ok \xFF" stays.
    EXPECT_EQ(call("list_ulvo_models", Json::object()).text(), "ok:\"ok \xEF\xBF\xBD\"");
}

// The root is derived from HOME, so without it the child's working directory does not exist and
// the start itself fails with ENOENT.
TEST_F(CliBridge, WithoutHomeEveryCommandFailsToStartInTheMissingRoot) {
    set("HOME", std::nullopt);
    for (const auto& c : k_cases)
        EXPECT_EQ(call(c.command, Json::parse(c.args)).text(),
                  "err:실행 오류: " + os_error_text(ENOENT))
            << c.command;
    // No call was recorded, so the failure came before any child ran.
    EXPECT_TRUE(calls().empty());
}

} // namespace
} // namespace ulvo
