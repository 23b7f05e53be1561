#pragma once

// Which game a save is of, DOOM (maps E1M1 ...) or DOOM II (MAP01 ...): the
// header holds an episode and a map number either way, and only what lies
// around the save tells them apart.

#include <cstdint>
#include <string>
#include <vector>

#include "savegame/savegame.hpp"

namespace talviron {

struct KnownGame {
    Game game = Game::Unknown;
    std::string because;  // "the save names freedoom2.wad", or empty when unknown
};

// The game of an IWAD by its file name (doom2.wad, freedoom1.wad, ...).
Game GameOfWadName(const std::string& name);

// From the save itself first: the IWAD among the WADs it names, the IWAD
// its folder is named after, a map number above 9 (DOOM II) or an episode
// above 1 (DOOM); then from the WADs given (--wad): their names, then the
// map's own lump in them (E1M7 or MAP07).
KnownGame KnowGame(Savegame& save, const std::string& saveFileName,
                   const std::vector<std::string>& givenWads);

// The map as the game names it: "MAP07", "E1M7", or "E1M7 or MAP07".
std::string MapName(Game game, std::int64_t episode, std::int64_t map);

// The save's map by KnowGame; "?" when the header cannot be read.
std::string SaveMapName(Savegame& save, const std::string& saveFileName,
                        const std::vector<std::string>& givenWads);

}  // namespace talviron
