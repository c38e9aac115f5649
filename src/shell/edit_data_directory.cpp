#include <string>
#include <string_view>

#include "platform/dosfs.h"
#include "screenkit/fast_write.h"
#include "screenkit/field_input.h"
#include "screenkit/strings.h"
#include "shell/settings.h"
#include "shell/setup_dialogs.h"
#include "shell/setup_field_style.h"

namespace vostrika::shell {

namespace {
constexpr std::string_view Prompt = " Adjust Default Data Directory : ";
constexpr std::string_view NoSuchDirectory = " There is no such directory! ";
constexpr int FieldLength = 45;
constexpr char Separator = '/';
}  // namespace

void EditDataDirectory() {
  namespace dosfs = platform::dosfs;
  SetSetupFieldStyle();
  if (screenkit::WordCount(Settings.DataDirectory) == 0) {
    Settings.DataDirectory = dosfs::CurrentDirectory();
  }
  bool pathMissing = false;
  do {
    if (pathMissing) screenkit::WriteCentered(24, 15, 4, NoSuchDirectory);
    screenkit::ReadText(1, 22, FieldLength, Prompt, 2, Settings.DataDirectory);
    // Also after Esc, on the value the field kept.
    std::string& directory = Settings.DataDirectory;
    if (!directory.empty() && directory.back() != Separator) directory += Separator;
    directory = screenkit::UpperCase(directory);
    // Found through dosfs whatever case the directory has on the disk; an empty entry
    // searches the current directory. Only whether the directory exists decides, so the
    // mask leaves the extension out: one holding '/' would make it a path that never
    // exists, and the dialog could not be left.
    pathMissing = dosfs::Search(directory + "*") == dosfs::SearchOutcome::PathNotFound;
  } while (pathMissing);
}

}  // namespace vostrika::shell
