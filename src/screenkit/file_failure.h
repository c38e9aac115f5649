// The message box of a file operation that failed, shared by every dialog that reads,
// writes or erases a file.
#pragma once

#include <string>
#include <string_view>

namespace vostrika::screenkit {

// " Sorry, NAME can not be ACTION: REASON ". NAME is the last component of `path`.
std::string FileFailureText(std::string_view path, std::string_view action,
                            std::string_view reason);

// That text in a message box centred on `row`, closed by any key.
void ShowFileFailure(int row, std::string_view path, std::string_view action,
                     std::string_view reason);

}  // namespace vostrika::screenkit
