#include "commands/list_requests.h"

#include "commands/messages.h"
#include "screenkit/file_failure.h"
#include "screenkit/file_names.h"
#include "transfer/request_file.h"

namespace vostrika::commands {

int ListRequests(std::ostream& out, std::ostream& err) {
  if (!screenkit::FileExists(transfer::RequestFileName)) {
    Say(err, transfer::RequestFileMissingText);
    return UnusableExitCode;
  }
  std::string error;
  const std::optional<transfer::RequestListRecord> list = transfer::ReadRequestList(error);
  if (!list) {
    Say(err, screenkit::FileFailureText(transfer::RequestFileShownName, "read", error));
    return UnusableExitCode;
  }
  if (list->entriesLeftOut) Say(err, transfer::RequestEntriesLeftOutText);
  for (int number = 1; number <= list->count; ++number) {
    out << number << '\t' << list->slots[static_cast<std::size_t>(number - 1)] << '\n';
  }
  return DoneExitCode;
}

}  // namespace vostrika::commands
