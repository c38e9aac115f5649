// The JSON documents of --check --json and --diff --json: the pieces both are made of,
// and their one way onto standard output. Every text goes in as it is (file names as
// given, patch names as read) and is escaped as JSON requires; bytes that are not UTF-8
// are written as U+FFFD, the one thing a JSON text cannot carry.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string_view>

#include "sysex/dump_check.h"
#include "sysex/dump_file.h"

namespace vostrika::commands {

// Keys in the order they are set, as the manual page shows them.
using Json = nlohmann::ordered_json;

// A file and how it was read: "file", "read" ("raw dump", "foreign file", "Standard MIDI
// File", "RIFF MIDI file"), "bytes" (of the dump), and "header_bytes" with
// "trailer_bytes" (a foreign file) or with "sysex_events" (a Standard MIDI File, in a
// RIFF MIDI file or not).
Json FileJson(std::string_view path, const sysex::DumpFileReading& reading);

// Message `number` (from 1): "number", "offset", "length", "maker", "maker_id", "kind"
// (null when the format is not known), "verdict", for a bad checksum "checksum" (its
// "stored" and "computed" values, "where", "others_bad"), for a wrong length
// "expected_length", and "patches" (each with "kind", "slot", "number" (null when the
// instrument numbers no slot), "name" (null when the format stores none)).
Json MessageJson(std::size_t number, const sysex::CheckedMessage& entry);

// The document, indented, and a line end.
void WriteJson(std::ostream& out, const Json& document);

}  // namespace vostrika::commands
