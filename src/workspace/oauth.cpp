// Reading oauth_credentials.json, which only the platform writes.
#include "workspace/oauth.hpp"

#include "common/files.hpp"
#include "common/json.hpp"
#include "workspace/store_file.hpp"
#include "workspace/stores.hpp"

namespace ulvo::workspace {
namespace {

OAuthService service_from(const std::string& name, const Json& value) {
    OAuthService service{"oauth_" + name, name, "connected", std::nullopt, std::nullopt};
    if (!value.is_object()) return service;
    if (const auto created = value.find("created_at");
        created != value.end() && created->is_string())
        service.created_at = created->get<std::string>();
    if (const auto scopes = value.find("scopes"); scopes != value.end() && scopes->is_array()) {
        service.scopes.emplace();
        for (const auto& scope : *scopes)
            if (scope.is_string()) service.scopes->push_back(scope.get<std::string>());
    }
    return service;
}

} // namespace

Result<std::vector<OAuthService>> get_oauth_services() {
    const auto path = get_ecosystem_path("oauth_credentials.json");
    std::vector<OAuthService> services;
    if (!has_status(path)) return services;
    auto text = read_text_file(path);
    if (!text) return Error{std::move(text).error()};
    // The strict reader, as for every other file: no byte-order mark or other leniency, and a
    // nesting depth that cannot exhaust the stack. Text it refuses holds no entries.
    const auto object = read_json(*text);
    if (!object || !object->is_object()) return services;
    for (const auto& [name, value] : object->items())
        services.push_back(service_from(name, value));
    return services;
}

} // namespace ulvo::workspace
