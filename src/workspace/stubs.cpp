// Fixed answers of the avatar upload and provider detection commands.
#include "workspace/stubs.hpp"

namespace ulvo::workspace {

Result<std::string> upload_avatar([[maybe_unused]] const AppHandle& app) { return std::string(); }

Result<std::vector<AuthProviderStatus>> get_auth_status([[maybe_unused]] const AppHandle& app) {
    return std::vector<AuthProviderStatus>{};
}

} // namespace ulvo::workspace
