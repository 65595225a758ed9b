// The Credentials port on the desktop's Secret Service (gnome-keyring and the like), via libsecret.
#pragma once

#include "common/ports.hpp"

namespace ulvo::shell {

// One item per account, in the default collection, labelled with the product name. The
// secret is never logged and never part of an error text.
class SecretCredentials final : public Credentials {
  public:
    // Any thread (libsecret's synchronous calls run their own loop).
    Result<void> store(std::string_view account, std::string_view secret) override;
    // Any thread.
    Result<std::optional<std::string>> read(std::string_view account) override;
    // Any thread. Removing an account that has no item is a success.
    Result<void> remove(std::string_view account) override;
};

} // namespace ulvo::shell
