// Credentials in the Secret Service.
#include "shell/secret_credentials.hpp"

#include <libsecret/secret.h>

#include <vector>

#include "common/app_identity.hpp"
#include "common/text_format.hpp"
#include "shell/glib_handles.hpp"

namespace ulvo::shell {
namespace {

constexpr const char* k_schema_name = "com.ulvo.vexil.Credential";

// Filled at run time: SecretSchema has reserved members that an aggregate would leave to
// -Wmissing-field-initializers.
SecretSchema make_schema(SecretSchemaFlags flags) {
    SecretSchema s{};
    s.name = k_schema_name;
    s.flags = flags;
    s.attributes[0].name = "account";
    s.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
    return s;
}

// What items are stored with: libsecret writes the schema's name as the item's `xdg:schema`.
const SecretSchema* stored_schema() {
    static const SecretSchema built = make_schema(SECRET_SCHEMA_NONE);
    return &built;
}

// What items are searched with: `account` alone. A keyring read locked from disk (its daemon
// started without the password, as after a restart the desktop did not unlock) hides its items'
// `xdg:schema` from a search, so a search naming it finds nothing and the keyring's unlock prompt
// never comes. The name is checked on each item instead, once the search has unlocked it, so that
// another application's item of the same account is never read or removed.
const SecretSchema* search_schema() {
    static const SecretSchema built = make_schema(SECRET_SCHEMA_DONT_MATCH_NAME);
    return &built;
}

void unref_items(GList* items) { g_list_free_full(items, g_object_unref); }
using ItemList = Unique<GList, unref_items>;
using Attributes = Unique<GHashTable, g_hash_table_unref>;
using SecretValuePtr = Unique<SecretValue, secret_value_unref>;

// The item's schema name as the keyring tells it now. An item that the search found locked keeps
// the attributes it showed then (hashed, under a generic schema name): libsecret 0.20 does not
// read them again once it has unlocked the item, so secret_item_get_schema_name would not know it.
Result<std::string> schema_name_of(SecretItem* item) {
    GError* error = nullptr;
    const GVariantPtr reply(
        g_dbus_proxy_call_sync(G_DBUS_PROXY(item), "org.freedesktop.DBus.Properties.Get",
                               g_variant_new("(ss)", "org.freedesktop.Secret.Item", "Attributes"),
                               G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error));
    if (reply == nullptr) return Error{error_text(error)};
    GVariant* boxed = nullptr;
    g_variant_get(reply.get(), "(v)", &boxed);
    const GVariantPtr attributes(boxed);
    const char* name = nullptr;
    if (!g_variant_lookup(attributes.get(), "xdg:schema", "&s", &name)) return std::string();
    return std::string(name);
}

// The account's items, unlocked on the way (the keyring asks for its password with its own
// prompt where it is locked); `locked_left` counts the matches that stayed locked (the prompt was
// cancelled), whose owner cannot be told.
struct Found {
    ItemList list;
    std::vector<SecretItem*> ours;
    int locked_left = 0;
};

Result<Found> search(const std::string& account, SecretSearchFlags flags) {
    const Attributes attributes(
        secret_attributes_build(search_schema(), "account", account.c_str(), nullptr));
    GError* error = nullptr;
    const auto all =
        static_cast<SecretSearchFlags>(flags | SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK);
    Found found;
    found.list.reset(secret_service_search_sync(nullptr, search_schema(), attributes.get(), all,
                                                nullptr, &error));
    if (error != nullptr) return Error{error_text(error)};
    for (GList* at = found.list.get(); at != nullptr; at = at->next) {
        auto* item = static_cast<SecretItem*>(at->data);
        if (secret_item_get_locked(item)) {
            ++found.locked_left;
            continue;
        }
        auto name = schema_name_of(item);
        if (!name) return Error{name.error()};
        if (*name == k_schema_name) found.ours.push_back(item);
    }
    return found;
}

} // namespace

Result<void> SecretCredentials::store(std::string_view account, std::string_view secret) {
    const std::string name(account);
    const std::string value(secret);
    const std::string label = fill("{}: {}", k_product_name, name);
    GError* error = nullptr;
    if (!secret_password_store_sync(stored_schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                    value.c_str(), nullptr, &error, "account", name.c_str(),
                                    nullptr)) {
        return Error{fill("자격 증명 저장 실패: {}", error_text(error))};
    }
    return {};
}

Result<std::optional<std::string>> SecretCredentials::read(std::string_view account) {
    auto found = search(std::string(account), SECRET_SEARCH_LOAD_SECRETS);
    if (!found) return Error{fill("자격 증명 읽기 실패: {}", found.error())};
    for (SecretItem* item : found->ours) {
        const SecretValuePtr value(secret_item_get_secret(item));
        if (value == nullptr) continue;
        gsize length = 0;
        const gchar* bytes = secret_value_get(value.get(), &length);
        return std::optional<std::string>{std::string(bytes, length)};
    }
    // Nothing stored, or the keyring's prompt was cancelled: the caller asks the user again.
    return std::optional<std::string>{};
}

Result<void> SecretCredentials::remove(std::string_view account) {
    auto found = search(std::string(account), SECRET_SEARCH_NONE);
    if (!found) return Error{fill("자격 증명 삭제 실패: {}", found.error())};
    for (SecretItem* item : found->ours) {
        GError* error = nullptr;
        if (!secret_item_delete_sync(item, nullptr, &error)) {
            return Error{fill("자격 증명 삭제 실패: {}", error_text(error))};
        }
    }
    // A match left locked may be this account's item: saying it was removed could be false.
    if (found->locked_left > 0) return Error{"자격 증명 삭제 실패: the keyring stayed locked"};
    return {};
}

} // namespace ulvo::shell
