// The fixed security summary.
#pragma once

#include "workspace/records.hpp"

namespace ulvo::runner {

workspace::SecurityInfo get_security_info();

} // namespace ulvo::runner
