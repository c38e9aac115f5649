#include "shell/command_loop.h"

#include <array>
#include <cstdint>

#include "dialogs/delete_dumps.h"
#include "dialogs/load_dump.h"
#include "dialogs/parameter_file.h"
#include "dialogs/receive_dump.h"
#include "dialogs/send_buffer.h"
#include "shell/about_box.h"
#include "shell/main_menu.h"
#include "shell/setup_dialogs.h"

namespace vostrika::shell {

bool QuitRequested = false;

namespace {

using Command = void (*)();

constexpr std::uint8_t AnySubPick = 0xFF;
constexpr std::uint8_t DeskPick = 1;
constexpr std::uint8_t FilePick = 2;
constexpr std::uint8_t LoadItem = 1;
constexpr std::uint8_t DeleteItem = 2;
constexpr std::uint8_t QuitItem = 3;
constexpr std::uint8_t TransferPick = 3;
constexpr std::uint8_t SendItem = 1;
constexpr std::uint8_t ReceiveItem = 2;
constexpr std::uint8_t SetupPick = 4;
constexpr std::uint8_t DirectoryItem = 1;
constexpr std::uint8_t ExtensionItem = 2;
constexpr std::uint8_t BlockDelayItem = 3;
constexpr std::uint8_t AcknowledgeItem = 4;

struct MenuCommand {
  std::uint8_t mainPick;
  std::uint8_t subPick;  // AnySubPick: every sub pick of the main pick
  Command command;
};

void RequestQuit() {
  QuitRequested = true;
}

// A pick that is not here (the fifth main pick, Esc) does nothing.
constexpr std::array Commands{
    MenuCommand{DeskPick, AnySubPick, ShowAboutBox},
    MenuCommand{FilePick, LoadItem, dialogs::LoadDump},
    MenuCommand{FilePick, DeleteItem, dialogs::DeleteDumps},
    MenuCommand{FilePick, QuitItem, RequestQuit},
    MenuCommand{TransferPick, SendItem, dialogs::SendBuffer},
    MenuCommand{TransferPick, ReceiveItem, dialogs::ReceiveDump},
    MenuCommand{SetupPick, DirectoryItem, EditDataDirectory},
    MenuCommand{SetupPick, ExtensionItem, EditExtension},
    MenuCommand{SetupPick, BlockDelayItem, EditBlockDelay},
    MenuCommand{SetupPick, AcknowledgeItem, EditAcknowledge},
};

}  // namespace

void DispatchCommand() {
  for (const MenuCommand& entry : Commands) {
    if (entry.mainPick != MenuChoice.MainPick) continue;
    if (entry.subPick != AnySubPick && entry.subPick != MenuChoice.SubPick) continue;
    entry.command();
    break;
  }
  if (MenuChoice.MainPick == SetupPick) {
    BuildMainMenu();
    dialogs::WriteParameterFile();
  }
}

void RunCommandLoop() {
  do {
    // After Esc the menu opens with File dropped and Quit highlighted.
    if (MenuChoice.MainPick == 0) MenuChoice = {FilePick, QuitItem};
    RunMainMenu();
    DispatchCommand();
  } while (!QuitRequested);
}

}  // namespace vostrika::shell
