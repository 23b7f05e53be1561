#pragma once

// --check: the save walked as the game's loader walks it: with the map's
// WAD, from the world's records (whose size the map gives) through the
// thinkers to the format's end marker and what follows it; without it, from
// a start the walk confirms by reaching the end marker cleanly. Then the
// values the game would not have written. Each finding has its byte offset
// and a severity.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "savegame/check_finding.hpp"
#include "savegame/savegame.hpp"

namespace talviron {

struct CheckOptions {
    // Look for the map's WADs as the rescue does: those given, else the
    // ones the save names or its folder is named after.
    bool findWads = false;
    std::string fileName;           // the save's, for its folder
    std::vector<std::string> wads;  // given with --wad
};

struct SaveCheck {
    // Which parts of the structure the check followed.
    const char* coverage = "";
    std::string map;                     // the map walked with ("E1M7"), or empty
    std::vector<std::string> wads;       // the WADs it came from
    std::vector<CheckProblem> problems;  // by offset, the whole file's first
};

// On a save whose layout has been detected.
SaveCheck CheckSave(Savegame& save, const CheckOptions& options = {});

}  // namespace talviron
