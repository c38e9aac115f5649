#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc/pic.h"

namespace vostrika::platform::pic {
namespace {

TEST(InterruptController, TakesALineOnlyWhenUnmaskedAndNothingAsUrgentIsInService) {
  struct Case {
    std::string name;
    std::uint8_t mask;
    std::vector<int> inService;
    bool taken;
  };
  const std::vector<Case> cases = {
      {"as the machine starts", StartMask, {}, false},
      {"unmasked", 0xFB, {}, true},
      {"masked by bit 2 alone", 0x04, {}, false},
      {"itself in service", 0xFB, {MidiLine}, false},
      {"timer in service", 0xFB, {0}, false},
      {"a lower priority in service", 0xFB, {5}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Controller controller;
    controller.Write(MaskPort, c.mask);
    for (const int line : c.inService) controller.Take(line);
    EXPECT_EQ(controller.WouldTake(MidiLine), c.taken);
    EXPECT_EQ(controller.Read(MaskPort), c.mask);
  }
}

TEST(InterruptController, EndOfInterruptEndsTheMostUrgentLineInService) {
  Controller controller;
  controller.Take(5);
  controller.Take(MidiLine);
  EXPECT_EQ(controller.Read(CommandPort), LineBit(5) | LineBit(MidiLine));
  controller.Write(CommandPort, 0x60);  // a specific end of interrupt: not modelled
  EXPECT_TRUE(controller.InService(MidiLine));
  controller.Write(CommandPort, EndOfInterrupt);
  EXPECT_FALSE(controller.InService(MidiLine));
  EXPECT_TRUE(controller.InService(5));
  controller.Write(CommandPort, EndOfInterrupt);
  EXPECT_EQ(controller.Read(CommandPort), 0);
}

}  // namespace
}  // namespace vostrika::platform::pic
