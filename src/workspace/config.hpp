// The user's settings record and its file, ulvo_config.json.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "common/json.hpp"
#include "common/ports.hpp"
#include "common/result.hpp"
#include "workspace/records.hpp"

namespace ulvo::workspace {

// A value-initialized record holds the zero values that missing keys take; the built-in
// defaults, used when the file cannot be used at all, come from defaults().
struct UlvoConfig {
    std::string apiKey;
    std::string openaiKey;
    std::string anthropicKey;
    std::string moonshotKey;
    std::string modelType;
    bool useLocalModel = false;
    std::string ollamaEndpoint;
    std::string securityLevel;
    std::string userName;
    std::string userEmail;
    std::string phoneNumber;
    std::string avatarUrl;
    bool enableTokenOptimization = false;
    bool enableMemory = false;
    bool enableNotifications = false;
    std::string theme;
    std::string language;
    bool encryptionEnabled = false;
    bool enableOmniControl = false;
    double temperature = 0.0;
    bool autoApplyPatches = false;
    std::string piiScrubbingLevel;
    std::string terminalShell;

    static UlvoConfig defaults();
};

Json to_json(const UlvoConfig& config);
std::string to_pretty_text(const UlvoConfig& config);
Result<UlvoConfig> read_config_text(std::string_view text);

// The application configuration directory (the current directory when the handle knows none),
// created with its parents, private to the user, when it is missing: every load and save of the
// settings and the history goes through here, so even a load leaves the folder made. A failure
// to create it is left to the file operation that follows.
std::filesystem::path get_config_dir(const AppHandle& app);

// Never fails: a missing, unreadable or invalid file gives the built-in defaults.
UlvoConfig load_config(const AppHandle& app);
Result<void> save_config(const AppHandle& app, const UlvoConfig& config);

} // namespace ulvo::workspace
