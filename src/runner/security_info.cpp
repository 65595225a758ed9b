// The security summary is a fixed, empty record: nothing is read or run for it.
#include "runner/security_info.hpp"

namespace ulvo::runner {

workspace::SecurityInfo get_security_info() { return {0, "", "LOW", {}}; }

} // namespace ulvo::runner
