// The OAuth services set up outside the application, read from oauth_credentials.json.
#pragma once

#include <vector>

#include "common/result.hpp"
#include "workspace/records.hpp"

namespace ulvo::workspace {

// One service per member of the file's object, in file order; a file that is not a JSON
// object lists nothing.
Result<std::vector<OAuthService>> get_oauth_services();

} // namespace ulvo::workspace
