// Settings record: field table, defaults, and the settings file.
#include "workspace/config.hpp"

#include <sys/stat.h>

#include <optional>

#include "common/files.hpp"
#include "workspace/record_codec.hpp"
#include "workspace/store_file.hpp"

namespace ulvo::workspace {

// Turns the settings record into JSON and back through one field table, and keeps it in a single
// file. Loading falls back to the built-in defaults whenever the file gives no usable record.
// Saving takes the file's lock, sets aside an old file that cannot be used, and only then writes
// the new text. Both find the file through get_config_dir, which also tightens the directory's
// permissions.
template <> struct RecordInfo<UlvoConfig> {
    static constexpr std::string_view name = "UlvoConfig";
    // A key absent from the file takes the zero value, not the built-in default: without
    // "temperature" the record gets 0.0 rather than 0.7.
    static constexpr bool fills_missing = true;
    // Each text is the key in the settings file. Renaming one makes the value stored under the old
    // key read as missing.
    static constexpr auto fields = std::make_tuple(
        field("apiKey", &UlvoConfig::apiKey), field("openaiKey", &UlvoConfig::openaiKey),
        field("anthropicKey", &UlvoConfig::anthropicKey),
        field("moonshotKey", &UlvoConfig::moonshotKey), field("modelType", &UlvoConfig::modelType),
        field("useLocalModel", &UlvoConfig::useLocalModel),
        field("ollamaEndpoint", &UlvoConfig::ollamaEndpoint),
        field("securityLevel", &UlvoConfig::securityLevel),
        field("userName", &UlvoConfig::userName), field("userEmail", &UlvoConfig::userEmail),
        field("phoneNumber", &UlvoConfig::phoneNumber), field("avatarUrl", &UlvoConfig::avatarUrl),
        field("enableTokenOptimization", &UlvoConfig::enableTokenOptimization),
        field("enableMemory", &UlvoConfig::enableMemory),
        field("enableNotifications", &UlvoConfig::enableNotifications),
        field("theme", &UlvoConfig::theme), field("language", &UlvoConfig::language),
        field("encryptionEnabled", &UlvoConfig::encryptionEnabled),
        field("enableOmniControl", &UlvoConfig::enableOmniControl),
        field("temperature", &UlvoConfig::temperature),
        field("autoApplyPatches", &UlvoConfig::autoApplyPatches),
        field("piiScrubbingLevel", &UlvoConfig::piiScrubbingLevel),
        field("terminalShell", &UlvoConfig::terminalShell));
};

// Instantiated here because the field table is visible only in this source file; it has to follow
// the specialization above.
template Result<UlvoConfig> read_value(const Json&);

namespace {
constexpr std::string_view k_config_file = "ulvo_config.json";
}

// Fields not set here keep their zero values: the API keys and the avatar address stay empty, and
// useLocalModel, encryptionEnabled and autoApplyPatches stay false.
UlvoConfig UlvoConfig::defaults() {
    UlvoConfig c;
    c.modelType = "ULVO-Brenvik";
    c.ollamaEndpoint = "http://localhost:11434";
    c.securityLevel = "Standard";
    c.userName = "Minji";
    c.userEmail = "minji.kim@example.com";
    c.phoneNumber = "+82 10-1234-5678";
    c.enableTokenOptimization = true;
    c.enableMemory = true;
    c.enableNotifications = true;
    c.theme = "dark";
    c.language = "ko";
    c.enableOmniControl = true;
    c.temperature = 0.7;
    c.piiScrubbingLevel = "Standard";
    c.terminalShell = "zsh";
    return c;
}

Json to_json(const UlvoConfig& config) { return FieldCodec<UlvoConfig>::write(config); }

std::string to_pretty_text(const UlvoConfig& config) {
    // The qualified name picks the outer namespace's function for JSON, not this overload for the
    // record.
    return ulvo::to_pretty_text(to_json(config));
}

Result<UlvoConfig> read_config_text(std::string_view text) { return read_one<UlvoConfig>(text); }

std::filesystem::path get_config_dir(const AppHandle& app) {
    const auto configured = app.config_dir();
    // The working directory, taken when there is no configuration directory, is not ours to
    // create or change.
    if (!configured) return {"."};
    // The directory holds the settings with the user's API keys: keep it private, also when an
    // earlier version or another program made it open to others.
    ensure_directory(*configured);
    struct stat st {};
    // Acts only when group or others hold some permission. Mode 0755 has 055 in those bits and
    // becomes 0700; 0700 is left alone. The mask only removes bits, so the owner gains none.
    if (::stat(configured->c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & 077) != 0)
        ::chmod(configured->c_str(), st.st_mode & 0700);
    return *configured;
}

UlvoConfig load_config(const AppHandle& app) {
    const auto text = read_text_file(get_config_dir(app) / k_config_file);
    if (!text) return UlvoConfig::defaults();
    auto config = read_config_text(*text);
    // There is no partial result: when the text cannot be read as settings, the whole record comes
    // from defaults(). The file itself stays untouched until a save.
    return config ? std::move(*config) : UlvoConfig::defaults();
}

Result<void> save_config(const AppHandle& app, const UlvoConfig& config) {
    const std::string text = to_pretty_text(config);
    const auto path = get_config_dir(app) / k_config_file;
    // Taken before the old file is examined and held through the write, so the file that was
    // judged is the one replaced.
    const auto lock = lock_file(path);
    // A file that loads as the built-in values still holds the user's keys: keep it beside
    // the new one instead of writing over it.
    if (has_status(path)) {
        // Stays empty when the old file reads as valid settings, which are then simply replaced;
        // otherwise it carries the reason, from reading or from parsing.
        std::optional<std::string> problem;
        if (auto old_text = read_text_file(path); !old_text)
            problem = std::move(old_text).error();
        else if (auto old = read_config_text(*old_text); !old)
            problem = std::move(old).error();
        if (problem) {
            // If the old file cannot be set aside, the save ends here with that error and writes
            // nothing.
            if (auto kept = keep_aside_unusable(path, std::move(*problem)); !kept) return kept;
        }
    }
    // Mode 0600 lets only the owner read and write the file, which holds the API keys.
    return write_file_atomic(path, text, 0600);
}

} // namespace ulvo::workspace
