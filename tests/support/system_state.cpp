#include "support/system_state.h"

#include "platform/input.h"
#include "platform/memory.h"
#include "platform/program_end.h"
#include "platform/screen_model.h"
#include "screenkit/window.h"
#include "shell/settings.h"
#include "store/dump_buffer.h"

namespace vostrika::testing {

void ResetSystemState() {
  platform::Screen() = {};
  platform::ResetInputForTesting();
  platform::ResetProgramEndForTesting();
  platform::SetLargestFreeBlockForTesting(std::nullopt);
  screenkit::ResetScreenSlotsForTesting();
  shell::Settings = {};
  store::DumpBuffer = {};
}

}  // namespace vostrika::testing
