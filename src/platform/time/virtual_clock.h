// A clock for tests and benchmarks: time stands still until the program waits,
// then jumps to the deadline at once. Before every jump the attached machine
// (interface, MIDI link) is brought up to the new time, so input arrives in the
// order and at the times a real run would see, and always the same way.
#pragma once

#include <functional>

#include "platform/time/clock.h"

namespace vostrika::platform {

class VirtualClock final : public Clock {
 public:
  // `advanceTo` brings the machine up to a time; `nextEvent` tells when the machine
  // next has something to deliver (Instant::max() when nothing is scheduled).
  struct Machine {
    std::function<void(Instant)> advanceTo;
    std::function<Instant()> nextEvent;
  };

  void Attach(Machine machine) { machine_ = std::move(machine); }

  Instant Now() override { return now_; }
  void SleepUntil(Instant deadline) override;
  std::uint64_t InputMark() override { return inputDeliveries_; }
  void WaitForInputUntil(Instant deadline, std::uint64_t mark) override;
  void NotifyInput(Instant arrival) override {
    ++inputDeliveries_;
    lastInput_ = arrival;
  }
  Instant LastInputTime() override { return lastInput_; }
  std::int64_t TimeOfDayMs() override;

  // A run that would wait longer than this in virtual time has hung: it throws.
  void SetHorizon(Instant horizon) { horizon_ = horizon; }
  // Moves time on by `span` without the program waiting (a test's own step).
  void Advance(Instant span) { SleepUntil(now_ + span); }
  // A wait for input that runs out ends `lateness` after its deadline, as a wake-up on
  // a real machine comes a little late.
  void SetLateWakeUps(Instant lateness) { lateness_ = lateness; }

 private:
  void MoveTo(Instant time);

  Instant now_{0};
  Instant horizon_ = std::chrono::hours(24);
  std::uint64_t inputDeliveries_ = 0;
  Instant lastInput_{0};
  Instant lateness_{0};
  Machine machine_;
};

}  // namespace vostrika::platform
