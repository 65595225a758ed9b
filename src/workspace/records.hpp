// The thirteen records exchanged with the interface, the store files and the platform
// scripts, and their JSON forms.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.hpp"
#include "common/result.hpp"

namespace ulvo::workspace {

struct Agent {
    std::string id;
    std::string name;
    std::string category;
    std::string status;
    std::string description;
    std::optional<std::string> path;
};

struct Skill {
    std::string id;
    std::string name;
    std::string capability;
    std::string status;
};

struct AppItem {
    std::string id;
    std::string name;
    std::string desc;
    std::string category;
};

struct NPUInfo {
    std::string chip_name;
    std::int32_t ane_cores = 0;
    double ane_tops = 0.0;
    std::int32_t cpu_cores = 0;
    std::int32_t memory_gb = 0;
    bool is_apple_silicon = false;
    bool mlx_available = false;
    bool coremltools_available = false;
    bool mps_available = false;
    std::string recommended_backend;
    std::vector<std::string> available_backends;
};

struct Project {
    std::string id;
    std::string name;
    std::string path;
    std::string description;
};

struct FileNode {
    std::string name;
    std::string path;
    bool is_dir = false;
    std::optional<std::vector<FileNode>> children;
};

struct Connector {
    std::string id;
    std::string name;
    std::string service_type;
    std::string status;
};

struct InstalledApp {
    std::string id;
    std::string name;
    std::string desc;
    std::string category;
    std::string version;
    std::string installed_at;
    bool enabled = false;
};

struct OAuthService {
    std::string id;
    std::string service;
    std::string status;
    std::optional<std::string> created_at;
    std::optional<std::vector<std::string>> scopes;
};

struct SecurityInfo {
    std::uint64_t total_events = 0;
    std::string last_audit;
    std::string threat_level;
    std::vector<Json> logs;
};

struct GeneratedImage {
    std::string id;
    std::string prompt;
    std::string model;
    std::string image_url;
    std::string status;
    std::string created_at;
    std::optional<std::string> quality;
    std::optional<std::string> style;
    std::string size;
};

struct ChatHistoryItem {
    std::string id;
    std::string title;
    std::string date;
    std::optional<std::string> input; // left out of every written form when absent
    std::optional<std::string> response;
};

struct AuthProviderStatus {
    std::string provider;
    std::string env_var;
    bool detected = false;
    std::string source;
};

// JSON value form of one record (members in declaration order).
template <class Record> Json to_json(const Record& record);

template <class Record> Json to_json(const std::vector<Record>& records) {
    Json array = Json::array();
    for (const auto& record : records)
        array.push_back(to_json(record));
    return array;
}

// Compact text of a whole list, the same bytes as the compact text of to_json(records),
// written straight from the records.
template <class Record>
void append_compact_list(std::string& out, const std::vector<Record>& records);
// About the length of that text (exact when no string needs escapes), computed without
// writing it: room to reserve before writing.
template <class Record> std::size_t compact_list_size_hint(const std::vector<Record>& records);

template <class Record> std::string to_compact_text(const std::vector<Record>& records) {
    std::string out;
    append_compact_list(out, records);
    return out;
}

// The thirteen record types (what the list writers above are defined for).
template <class T> inline constexpr bool is_record_v = false;
template <> inline constexpr bool is_record_v<Agent> = true;
template <> inline constexpr bool is_record_v<Skill> = true;
template <> inline constexpr bool is_record_v<AppItem> = true;
template <> inline constexpr bool is_record_v<NPUInfo> = true;
template <> inline constexpr bool is_record_v<Project> = true;
template <> inline constexpr bool is_record_v<FileNode> = true;
template <> inline constexpr bool is_record_v<Connector> = true;
template <> inline constexpr bool is_record_v<InstalledApp> = true;
template <> inline constexpr bool is_record_v<OAuthService> = true;
template <> inline constexpr bool is_record_v<SecurityInfo> = true;
template <> inline constexpr bool is_record_v<GeneratedImage> = true;
template <> inline constexpr bool is_record_v<ChatHistoryItem> = true;
template <> inline constexpr bool is_record_v<AuthProviderStatus> = true;

// Store-file text of a whole list: two-space indent, no final line feed.
template <class Record> std::string to_pretty_text(const std::vector<Record>& records) {
    return ulvo::to_pretty_text(to_json(records));
}

// Strict readers of whole texts; a failure is the reader's message with its position.
template <class Record> Result<std::vector<Record>> read_list(std::string_view text);
template <class Record> Result<Record> read_one(std::string_view text);

// One JSON value of any kind from a whole text, with the strict reader's messages and
// positions; arrays and objects nest at most 127 levels ("recursion limit exceeded").
Result<Json> read_json(std::string_view text);

// Reader of an already parsed value (command arguments); messages carry no position.
// Defined for the argument types the command table uses and for the records read that way.
template <class T> Result<T> read_value(const Json& value);

} // namespace ulvo::workspace
