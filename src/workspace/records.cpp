// Field tables of the thirteen records and the instantiation of their JSON forms.
#include "workspace/record_codec.hpp"

namespace ulvo::workspace {

// Ties the JSON keys of the records to C++ members at compile time, then instantiates the writers
// and readers declared in records.hpp for the types that need them. Records go out through to_json
// or the compact list writers and come back through read_list, read_one or read_value. The tables
// hold only key names and member pointers, so calls share no mutable state. They stand above the
// instantiations because C++ requires an explicit specialization to be declared before its first
// implicit use. read_json needs no table, since it yields a plain Json value.
template <> struct RecordInfo<Agent> {
    static constexpr std::string_view name = "Agent";
    static constexpr bool fills_missing = false;
    // Each key is a string literal separate from the member pointer: renaming a C++ member leaves
    // the JSON unchanged, while editing the literal changes the wire and file format. The entries
    // follow the struct's declaration order, which is the member order records.hpp promises for
    // to_json, so a new member goes at the same place in both.
    static constexpr auto fields =
        std::make_tuple(field("id", &Agent::id), field("name", &Agent::name),
                        field("category", &Agent::category), field("status", &Agent::status),
                        field("description", &Agent::description), field("path", &Agent::path));
};

template <> struct RecordInfo<Skill> {
    static constexpr std::string_view name = "Skill";
    static constexpr bool fills_missing = false;
    static constexpr auto fields =
        std::make_tuple(field("id", &Skill::id), field("name", &Skill::name),
                        field("capability", &Skill::capability), field("status", &Skill::status));
};

template <> struct RecordInfo<AppItem> {
    static constexpr std::string_view name = "AppItem";
    static constexpr bool fills_missing = false;
    static constexpr auto fields =
        std::make_tuple(field("id", &AppItem::id), field("name", &AppItem::name),
                        field("desc", &AppItem::desc), field("category", &AppItem::category));
};

template <> struct RecordInfo<NPUInfo> {
    static constexpr std::string_view name = "NPUInfo";
    static constexpr bool fills_missing = false;
    static constexpr auto fields = std::make_tuple(
        field("chip_name", &NPUInfo::chip_name), field("ane_cores", &NPUInfo::ane_cores),
        field("ane_tops", &NPUInfo::ane_tops), field("cpu_cores", &NPUInfo::cpu_cores),
        field("memory_gb", &NPUInfo::memory_gb),
        field("is_apple_silicon", &NPUInfo::is_apple_silicon),
        field("mlx_available", &NPUInfo::mlx_available),
        field("coremltools_available", &NPUInfo::coremltools_available),
        field("mps_available", &NPUInfo::mps_available),
        field("recommended_backend", &NPUInfo::recommended_backend),
        field("available_backends", &NPUInfo::available_backends));
};

// add_project writes these keys to its store and later calls read them back. If a changed key or
// member type made read_list reject an existing file, get_projects would answer the error, and the
// next add would move the file aside and start from an empty list. The Skill and Connector tables
// carry the same risk.
template <> struct RecordInfo<Project> {
    static constexpr std::string_view name = "Project";
    static constexpr bool fills_missing = false;
    static constexpr auto fields =
        std::make_tuple(field("id", &Project::id), field("name", &Project::name),
                        field("path", &Project::path), field("description", &Project::description));
};

template <> struct RecordInfo<FileNode> {
    static constexpr std::string_view name = "FileNode";
    static constexpr bool fills_missing = false;
    // children holds further FileNode values, so the form of one node contains its whole subtree.
    // Being optional, it keeps a node without a child list distinct from one whose list is empty.
    static constexpr auto fields =
        std::make_tuple(field("name", &FileNode::name), field("path", &FileNode::path),
                        field("is_dir", &FileNode::is_dir), field("children", &FileNode::children));
};

template <> struct RecordInfo<Connector> {
    static constexpr std::string_view name = "Connector";
    static constexpr bool fills_missing = false;
    static constexpr auto fields = std::make_tuple(
        field("id", &Connector::id), field("name", &Connector::name),
        field("service_type", &Connector::service_type), field("status", &Connector::status));
};

// The first four keys match those of AppItem, in the same order, but the two tables are
// independent: a key changed in one must be changed in the other by hand if they are to stay
// alike.
template <> struct RecordInfo<InstalledApp> {
    static constexpr std::string_view name = "InstalledApp";
    static constexpr bool fills_missing = false;
    static constexpr auto fields = std::make_tuple(
        field("id", &InstalledApp::id), field("name", &InstalledApp::name),
        field("desc", &InstalledApp::desc), field("category", &InstalledApp::category),
        field("version", &InstalledApp::version),
        field("installed_at", &InstalledApp::installed_at),
        field("enabled", &InstalledApp::enabled));
};

template <> struct RecordInfo<OAuthService> {
    static constexpr std::string_view name = "OAuthService";
    static constexpr bool fills_missing = false;
    static constexpr auto fields = std::make_tuple(
        field("id", &OAuthService::id), field("service", &OAuthService::service),
        field("status", &OAuthService::status), field("created_at", &OAuthService::created_at),
        field("scopes", &OAuthService::scopes));
};

template <> struct RecordInfo<SecurityInfo> {
    static constexpr std::string_view name = "SecurityInfo";
    static constexpr bool fills_missing = false;
    // The entries of logs are raw Json values, so no field table fixes their shape.
    static constexpr auto fields = std::make_tuple(
        field("total_events", &SecurityInfo::total_events),
        field("last_audit", &SecurityInfo::last_audit),
        field("threat_level", &SecurityInfo::threat_level), field("logs", &SecurityInfo::logs));
};

template <> struct RecordInfo<GeneratedImage> {
    static constexpr std::string_view name = "GeneratedImage";
    static constexpr bool fills_missing = false;
    static constexpr auto fields = std::make_tuple(
        field("id", &GeneratedImage::id), field("prompt", &GeneratedImage::prompt),
        field("model", &GeneratedImage::model), field("image_url", &GeneratedImage::image_url),
        field("status", &GeneratedImage::status), field("created_at", &GeneratedImage::created_at),
        field("quality", &GeneratedImage::quality), field("style", &GeneratedImage::style),
        field("size", &GeneratedImage::size));
};

template <> struct RecordInfo<ChatHistoryItem> {
    static constexpr std::string_view name = "ChatHistoryItem";
    static constexpr bool fills_missing = false;
    // The third argument, true, marks a member that is left out of the written form when absent.
    // Only input and response carry it; other optional members, such as the path of Agent or the
    // quality of GeneratedImage, do not.
    static constexpr auto fields = std::make_tuple(
        field("id", &ChatHistoryItem::id), field("title", &ChatHistoryItem::title),
        field("date", &ChatHistoryItem::date), field("input", &ChatHistoryItem::input, true),
        field("response", &ChatHistoryItem::response, true));
};

template <> struct RecordInfo<AuthProviderStatus> {
    static constexpr std::string_view name = "AuthProviderStatus";
    static constexpr bool fills_missing = false;
    static constexpr auto fields = std::make_tuple(field("provider", &AuthProviderStatus::provider),
                                                   field("env_var", &AuthProviderStatus::env_var),
                                                   field("detected", &AuthProviderStatus::detected),
                                                   field("source", &AuthProviderStatus::source));
};

// Parses in two steps that share one reader, which keeps the first failure's message for the
// single check after them. Nothing parsed so far reaches the caller when either step fails.
Result<Json> read_json(std::string_view text) {
    JsonTextReader r(text);
    Json value;
    // The end check runs only after a value was read, so a text such as "1 2" fails although its
    // first value is good. The limit of 128 lets 127 nested arrays through and refuses the 128th.
    if (r.read_any(value, 128)) r.end_of_text();
    if (r.failed()) return Error{r.error_text()};
    return value;
}

// The writers of every record type, each as a value and as a list written straight to its text.
#define ULVO_RECORD_WRITERS(Record)                                                                \
    template Json to_json(const Record&);                                                          \
    template void append_compact_list(std::string&, const std::vector<Record>&);                   \
    template std::size_t compact_list_size_hint(const std::vector<Record>&);
// A new record type needs a line here as well as its field table and its is_record_v entry.
// Without it, code that sees only records.hpp compiles but does not link, and that includes
// to_pretty_text and to_compact_text, which call these writers.
ULVO_RECORD_WRITERS(Agent)
ULVO_RECORD_WRITERS(Skill)
ULVO_RECORD_WRITERS(AppItem)
ULVO_RECORD_WRITERS(NPUInfo)
ULVO_RECORD_WRITERS(Project)
ULVO_RECORD_WRITERS(FileNode)
ULVO_RECORD_WRITERS(Connector)
ULVO_RECORD_WRITERS(InstalledApp)
ULVO_RECORD_WRITERS(OAuthService)
ULVO_RECORD_WRITERS(SecurityInfo)
ULVO_RECORD_WRITERS(GeneratedImage)
ULVO_RECORD_WRITERS(ChatHistoryItem)
ULVO_RECORD_WRITERS(AuthProviderStatus)
#undef ULVO_RECORD_WRITERS

template Result<std::vector<Agent>> read_list(std::string_view);
// List readers exist only for the types named in this group. The ones for Skill, Project and
// Connector serve both the plain reads and load_for_change in the stores; a store for another
// record type needs its own line.
template Result<std::vector<Skill>> read_list(std::string_view);
template Result<std::vector<Project>> read_list(std::string_view);
template Result<std::vector<Connector>> read_list(std::string_view);
template Result<std::vector<InstalledApp>> read_list(std::string_view);
template Result<std::vector<GeneratedImage>> read_list(std::string_view);
template Result<std::vector<ChatHistoryItem>> read_list(std::string_view);
// NPUInfo is read as a single record, so it has no list reader here.
template Result<NPUInfo> read_one(std::string_view);

// ChatHistoryItem is the one record that can be taken from an already parsed value; the remaining
// lines cover plain argument types. A command argument of a new type needs its own line.
template Result<ChatHistoryItem> read_value(const Json&);
template Result<std::string> read_value(const Json&);
template Result<bool> read_value(const Json&);
template Result<std::int32_t> read_value(const Json&);
template Result<std::vector<std::string>> read_value(const Json&);
template Result<std::vector<Json>> read_value(const Json&);
// With Json itself as the target, generic code can ask for an argument of any kind through the
// same call as for typed ones.
template Result<Json> read_value(const Json&);

} // namespace ulvo::workspace
