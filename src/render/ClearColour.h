#pragma once
// The colour the offscreen target and the window are cleared to: what shows wherever the scene
// draws nothing. The renderer hands it to GL; the picture checks look for it in what was drawn.

#include <cstdint>

inline constexpr float ClearColour[3] = {0.4f, 0.0f, 0.7f};

// The same as 8-bit levels, each rounded to the nearest as GL stores it: (102, 0, 178).
inline constexpr std::uint8_t ClearLevel(int channel) {
    return static_cast<std::uint8_t>(ClearColour[channel] * 255.0f + 0.5f);
}
