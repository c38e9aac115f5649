#include "commands/instrument_library.h"

#include <algorithm>
#include <system_error>

#include "commands/say.h"
#include "platform/dos/dosfs.h"
#include "text/hex_text.h"
#include "text/quote.h"
#include "text/strings.h"
#include "transfer/request_file.h"

namespace vostrika::commands {

namespace {

constexpr std::string_view LibraryFolder = "share/vostrika/instruments";
constexpr std::string_view BuildTreeFolder = "instruments";
constexpr std::string_view LibraryFileExtension = ".drq";
constexpr std::string_view MakerIdStart = " (ID ";

// "Roland (ID 41)" or "Access (ID 00 20 33)": the name and the ID's bytes.
void ReadMakerLine(std::string_view line, LibraryEntryRecord& maker) {
  std::string_view rest = line.substr(MakerLineStart.size());
  const std::size_t idAt = rest.find(MakerIdStart);
  maker.maker = std::string(rest.substr(0, idAt));
  maker.makerId.clear();
  if (idAt == std::string_view::npos) return;
  rest = rest.substr(idAt + MakerIdStart.size());
  rest = rest.substr(0, rest.find(')'));
  while (!rest.empty()) {
    const std::int16_t value = text::HexToByte(rest.substr(0, 2));
    if (value < 0) break;
    maker.makerId.push_back(static_cast<std::uint8_t>(value));
    rest = rest.substr(std::min(rest.size(), std::size_t{3}));
  }
}

// The instrument of a document line: its text before the first field mark.
std::string InstrumentOf(std::string_view documentLine) {
  std::string_view text = documentLine.substr(1);
  text = text.substr(std::min(text.find_first_not_of(' '), text.size()));
  return std::string(text.substr(0, text.find(DocumentFieldMark)));
}

bool Holds(std::string_view text, std::string_view upperWord) {
  return text::UpperCase(text).find(upperWord) != std::string::npos;
}

}  // namespace

std::filesystem::path InstrumentLibraryDirectory(const std::filesystem::path& program) {
  const std::filesystem::path folder = program.parent_path();
  const std::filesystem::path installed = folder.parent_path() / LibraryFolder;
  std::error_code ignored;
  if (std::filesystem::is_directory(installed, ignored)) return installed;
  const std::filesystem::path buildTree = folder / BuildTreeFolder;
  if (std::filesystem::is_directory(buildTree, ignored)) return buildTree;
  // Where it belongs, so that a message names the folder that is missing.
  return installed;
}

std::filesystem::path InstrumentLibraryDirectory() {
  std::error_code failed;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failed);
  return InstrumentLibraryDirectory(failed ? std::filesystem::path("vostrika") : program);
}

std::vector<LibraryEntryRecord> ReadMakerFile(std::span<const std::uint8_t> text,
                                              std::string_view fileName) {
  std::vector<LibraryEntryRecord> entries;
  LibraryEntryRecord maker;
  maker.file = std::string(fileName);
  std::vector<std::string> block;
  const transfer::LineHandler onLine = [&](std::string_view line) {
    switch (transfer::ClassifyRequestLine(line)) {
      case transfer::RequestLineKind::Empty:
        block.clear();
        break;
      case transfer::RequestLineKind::Comment:
        if (line.starts_with(MakerLineStart)) {
          ReadMakerLine(line, maker);
        } else {
          block.emplace_back(line);
        }
        break;
      case transfer::RequestLineKind::Entry: {
        LibraryEntryRecord entry = maker;
        entry.instrument = block.empty() ? std::string() : InstrumentOf(block.front());
        entry.name = transfer::RequestName(line);
        entry.comments = std::move(block);
        entry.line = std::string(line);
        entries.push_back(std::move(entry));
        block.clear();
        break;
      }
    }
    return true;
  };
  transfer::RequestLineSplitterRecord splitter;
  transfer::FeedRequestText(splitter, text, onLine);
  transfer::FinishRequestText(splitter, onLine);
  return entries;
}

std::optional<InstrumentLibraryRecord> ReadInstrumentLibrary(const std::filesystem::path& folder,
                                                             std::string& error) {
  std::error_code failed;
  std::vector<std::filesystem::path> files;
  for (std::filesystem::directory_iterator file(folder, failed), end; !failed && file != end;
       file.increment(failed)) {
    if (file->path().extension() == LibraryFileExtension) files.push_back(file->path());
  }
  if (failed) {
    error = text::Quote(folder.string(), text::QuoteStyle::AsNeeded) + ": " + failed.message();
    return std::nullopt;
  }
  std::sort(files.begin(), files.end());
  InstrumentLibraryRecord library;
  for (const std::filesystem::path& file : files) {
    std::string reason;
    const std::optional<std::vector<std::uint8_t>> text =
        platform::dosfs::ReadWholeFile(file.string(), platform::dosfs::TextFileLimit, &reason);
    if (!text) {
      error = text::Quote(file.string(), text::QuoteStyle::AsNeeded) + ": " + reason;
      return std::nullopt;
    }
    for (LibraryEntryRecord& entry : ReadMakerFile(*text, file.filename().string())) {
      library.entries.push_back(std::move(entry));
    }
  }
  return library;
}

std::optional<InstrumentLibraryRecord> ReadUsableLibrary(const std::filesystem::path& folder,
                                                         std::ostream& err) {
  std::string error;
  std::optional<InstrumentLibraryRecord> library = ReadInstrumentLibrary(folder, error);
  if (!library) {
    Say(err, "the instrument library cannot be read: " + error);
  } else if (library->entries.empty()) {
    Say(err, "the instrument library in " + Quoted(folder.string()) + " holds no entries");
    library.reset();
  }
  return library;
}

std::vector<const LibraryEntryRecord*> EntriesHolding(const InstrumentLibraryRecord& library,
                                                      std::string_view word) {
  const std::string wanted = text::UpperCase(word);
  std::vector<const LibraryEntryRecord*> found;
  for (const LibraryEntryRecord& entry : library.entries) {
    if (Holds(entry.maker, wanted) || Holds(entry.instrument, wanted) ||
        Holds(entry.name, wanted)) {
      found.push_back(&entry);
    }
  }
  return found;
}

const LibraryEntryRecord* EntryNamed(const InstrumentLibraryRecord& library,
                                     std::string_view name) {
  const std::string wanted = text::UpperCase(name);
  for (const LibraryEntryRecord& entry : library.entries) {
    if (text::UpperCase(entry.name) == wanted) return &entry;
  }
  return nullptr;
}

std::vector<const LibraryEntryRecord*> EntriesOfMaker(const InstrumentLibraryRecord& library,
                                                      std::span<const std::uint8_t> makerId) {
  std::vector<const LibraryEntryRecord*> found;
  for (const LibraryEntryRecord& entry : library.entries) {
    if (std::ranges::equal(entry.makerId, makerId)) found.push_back(&entry);
  }
  return found;
}

}  // namespace vostrika::commands
