#pragma once

// Where a stuck player is taken back to: their own start on the save's
// map, standing on the floor of the sector there as the save has it.

#include <string>
#include <vector>

#include "savegame/body_position.hpp"
#include "savegame/map_fit.hpp"
#include "savegame/map_names.hpp"
#include "savegame/result.hpp"

namespace talviron {

struct StartFound {
    BodyMove move{};     // x, y, z, angle and the sector's heights
    std::string note{};  // something the user should know, or empty
    std::string map{};   // the map's lump name, e.g. "MAP01"
    std::string wad{};   // the file name of the WAD the map came from
};

// Reads the WADs (IWAD first), the save's map from them (named as game
// names it; by the IWAD where the game is unknown), checks that it fits the
// save, then the player's start (THINGS types 1-4), the sector under it
// (the BSP walk), and that sector's floor and ceiling from the save's own
// sector records (the WAD's, with a note, where the save has none).
Result<StartFound> FindStart(Savegame& save, PlayerRef player,
                             const std::vector<std::string>& wadPaths, Game game);

}  // namespace talviron
