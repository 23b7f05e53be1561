#pragma once

#include <cstdint>

namespace talviron {

// The standard 16-colour text palette; only the foreground is ever set.
enum Colour : std::uint8_t {
    Black,
    Blue,
    Green,
    Cyan,
    Red,
    Magenta,
    Brown,
    LightGrey,
    DarkGrey,
    LightBlue,
    LightGreen,
    LightCyan,
    LightRed,
    LightMagenta,
    Yellow,
    White,
    // The colour the terminal had when the program started.
    StartupColour,
};

}  // namespace talviron
