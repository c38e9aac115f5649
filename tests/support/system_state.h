// Puts every record of the system back to how it is before the program starts, so
// each test begins as a fresh run.
#pragma once

namespace vostrika::testing {

void ResetSystemState();

}  // namespace vostrika::testing
