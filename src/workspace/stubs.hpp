// Commands the interface may call that have nothing behind them yet: fixed answers.
#pragma once

#include <string>
#include <vector>

#include "common/ports.hpp"
#include "common/result.hpp"
#include "workspace/records.hpp"

namespace ulvo::workspace {

// Always the empty text.
Result<std::string> upload_avatar(const AppHandle& app);
// Always an empty list: no provider credential is looked for.
Result<std::vector<AuthProviderStatus>> get_auth_status(const AppHandle& app);

} // namespace ulvo::workspace
