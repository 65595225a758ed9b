// Credentials in the Secret Service.
#include "shell/secret_credentials.hpp"

#include <libsecret/secret.h>

#include "common/app_identity.hpp"
#include "common/text_format.hpp"
#include "shell/glib_handles.hpp"

namespace ulvo::shell {
namespace {

// Filled at run time: SecretSchema has reserved members that an aggregate would leave to
// -Wmissing-field-initializers.
const SecretSchema* schema() {
    static const SecretSchema built = [] {
        SecretSchema s{};
        s.name = "com.ulvo.vexil.Credential";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0].name = "account";
        s.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
        return s;
    }();
    return &built;
}

} // namespace

Result<void> SecretCredentials::store(std::string_view account, std::string_view secret) {
    const std::string name(account);
    const std::string value(secret);
    const std::string label = fill("{}: {}", k_product_name, name);
    GError* error = nullptr;
    if (!secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                    value.c_str(), nullptr, &error, "account", name.c_str(),
                                    nullptr)) {
        return Error{fill("자격 증명 저장 실패: {}", error_text(error))};
    }
    return {};
}

Result<std::optional<std::string>> SecretCredentials::read(std::string_view account) {
    const std::string name(account);
    GError* error = nullptr;
    char* found =
        secret_password_lookup_sync(schema(), nullptr, &error, "account", name.c_str(), nullptr);
    if (error != nullptr) return Error{fill("자격 증명 읽기 실패: {}", error_text(error))};
    if (found == nullptr) return std::optional<std::string>{};
    std::optional<std::string> secret{std::string(found)};
    secret_password_free(found);
    return secret;
}

Result<void> SecretCredentials::remove(std::string_view account) {
    const std::string name(account);
    GError* error = nullptr;
    secret_password_clear_sync(schema(), nullptr, &error, "account", name.c_str(), nullptr);
    if (error != nullptr) return Error{fill("자격 증명 삭제 실패: {}", error_text(error))};
    return {};
}

} // namespace ulvo::shell
