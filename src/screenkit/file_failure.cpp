/*
 * Builds the sentence for a failed file operation and shows it in a red message box. The name is
 * shortened first, so that a long one leaves room for the reason.
 */
#include "screenkit/file_failure.h"

#include <string>

#include "platform/terminal/screen_model.h"
#include "screenkit/palette.h"
#include "screenkit/strings.h"
#include "screenkit/window.h"

namespace vostrika::screenkit {

namespace {

constexpr std::size_t LongestShownName = 24;
// Two columns are kept free for the sides of the frame.
constexpr std::size_t LongestMessage = platform::ScreenColumns - 2;

}  // namespace

std::string FileFailureText(std::string_view path, std::string_view action,
                            std::string_view reason) {
  const std::size_t slash = path.rfind('/');
  // Without a slash the whole path is the name; a path ending in one gives an empty name.
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  return " Sorry, " + Cut(std::string(name), LongestShownName) + " can not be " +
         std::string(action) + ": " + std::string(reason) + " ";
}

void ShowFileFailure(int row, std::string_view path, std::string_view action,
                     std::string_view reason) {
  CenteredMessageBox(row, White, Red, DoubleFrame,
                     Cut(FileFailureText(path, action, reason), LongestMessage));
}

}  // namespace vostrika::screenkit
