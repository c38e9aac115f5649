#include <gtest/gtest.h>

#include "sysex/manufacturers.h"
#include "sysex_bytes.h"

namespace vostrika::sysex {
namespace {

using testing::Hex;

TEST(MakerOf, NamesOneAndThreeByteIdsAndTheUniversalOnes) {
  struct Case {
    std::string message;
    std::size_t idLength;
    std::string name;
    std::string id;
  };
  const Case cases[] = {
      {"F0 41 10 42 12 F7", 1, "Roland", "41"},
      {"F0 43 00 09 F7", 1, "Yamaha", "43"},
      {"F0 10 06 01 F7", 1, "Oberheim / Gibson Labs", "10"},
      {"F0 00 20 29 02 F7", 3, "Focusrite/Novation", "00 20 29"},
      {"F0 00 00 0E 01 F7", 3, "Alesis Studio Electronics", "00 00 0E"},
      {"F0 00 40 03 F7", 3, "D&M Holdings", "00 40 03"},
      {"F0 7D 10 40 F7", 1, "non-commercial", "7D"},
      {"F0 7E 00 01 F7", 1, "universal non-real-time", "7E"},
      {"F0 7F 7F 04 01 F7", 1, "universal real-time", "7F"},
      {"F0 45 00 F7", 1, "unknown", "45"},
      {"F0 00 7F 7F F7", 3, "unknown", "00 7F 7F"},
      {"F0 F7", 0, "no ID", ""},
      {"F0 00 20 F7", 0, "no ID", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const Maker maker = MakerOf(Hex(c.message));
    EXPECT_EQ(maker.idLength, c.idLength);
    EXPECT_EQ(maker.name, c.name);
    EXPECT_EQ(maker.id, c.id);
  }
}

}  // namespace
}  // namespace vostrika::sysex
