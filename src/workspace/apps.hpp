// The built-in app catalog and the store of installed apps, installed_apps.json.
#pragma once

#include <string>
#include <vector>

#include "common/json.hpp"
#include "common/result.hpp"
#include "workspace/records.hpp"

namespace ulvo::workspace {

// The ten catalog apps, in the order the interface shows them.
std::vector<AppItem> get_available_apps();

Result<std::vector<InstalledApp>> get_installed_apps();

// Adds the catalog entry `appId` to the store. `config` is accepted and not kept: the record
// has no place for it.
Result<InstalledApp> install_app(std::string appId, const Json& config);
// Switches the first stored app with that id on; an id that is not stored changes nothing.
Result<void> enable_app(std::string appId);
// Removes every stored app with that id.
Result<void> remove_app(std::string appId);

// The day of January 2024 that an install is dated: 1 to 28 from the clock's seconds since
// the epoch, 1 for a clock before the epoch.
int install_day(long long seconds_since_epoch);

} // namespace ulvo::workspace
