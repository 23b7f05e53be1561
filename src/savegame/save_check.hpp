#pragma once

// --check: the save walked as the game's loader walks it, as far as the
// format is known without the map's WAD, and the values the game would not
// have written, each with the byte offset it was found at.

#include <cstdint>
#include <string>
#include <vector>

#include "savegame/savegame.hpp"

namespace talviron {

struct CheckProblem {
    std::int64_t offset;
    std::string kind;  // a short name for scripts, e.g. "voodoo-doll"
    std::string message;
};

struct SaveCheck {
    // Which parts of the structure the format lets the check follow.
    const char* coverage = "";
    std::vector<CheckProblem> problems;  // by offset
};

// The largest save the original game's buffer holds (0x2c000 bytes).
constexpr std::int64_t VanillaSaveBuffer = 180224;

// The largest file the check walks (held in memory whole, once).
constexpr std::int64_t LargestWalkedSave = 24 * 1024 * 1024;

// On a save whose layout has been detected.
SaveCheck CheckSave(Savegame& save);

}  // namespace talviron
