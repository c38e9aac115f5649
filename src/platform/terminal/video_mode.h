// The video mode query of the PC's video BIOS. The terminal always stands in for a
// colour text display in 80x25 (mode 3); tests may set another mode.
#pragma once

#include <cstdint>
#include <optional>

namespace vostrika::platform {

inline constexpr std::uint8_t ColourTextMode = 3;
inline constexpr std::uint8_t MonochromeTextMode = 7;

std::uint8_t CurrentVideoMode();
// None: the terminal's own mode again.
void SetVideoModeForTesting(std::optional<std::uint8_t> mode);

}  // namespace vostrika::platform
