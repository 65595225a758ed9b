// Child processes started from argument vectors (never a composed shell text), with their
// output collected in full.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/result.hpp"

namespace ulvo {

struct ProcessRequest {
    std::string program;  // looked up on PATH when it holds no slash
    std::vector<std::string> args;
    // Added to the inherited environment or replacing a variable of it, in order; a value
    // may be empty and is still set.
    std::vector<std::pair<std::string, std::string>> env;
    std::optional<std::filesystem::path> working_directory;
    // Written to the child's standard input, which is then closed; nullopt closes it at once.
    std::optional<std::string> input;
};

struct ProcessExit {
    bool exited = false;  // ended by itself; otherwise killed by `signal`
    int status = 0;
    int signal = 0;
    bool success() const { return exited && status == 0; }
};

struct CollectedOutput {
    ProcessExit exit;
    std::string out;  // raw bytes of standard output
    std::string err;  // raw bytes of standard error
};

// Runs the child to its end, reading both outputs at once so that neither pipe can stall
// it. The error is the start failure's text (the operating system's description).
Result<CollectedOutput> run_collected(const ProcessRequest& request);

} // namespace ulvo
