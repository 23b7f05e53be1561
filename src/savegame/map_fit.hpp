#pragma once

// Whether a map from the WADs is the one a save was made on: the save's
// world holds one record per sector, linedef and side of the map it was
// made on, so its size is the map's, and the thinkers walk from where that
// world ends.

#include <optional>
#include <string>
#include <vector>

#include "savegame/map_geometry.hpp"
#include "savegame/result.hpp"
#include "savegame/savegame.hpp"

namespace talviron {

// The bytes from the end of the players' records to the first thinker,
// found by searching for the players' map objects and walking the thinkers
// from there; null when the walk finds no thinkers.
std::optional<std::int64_t> SavedWorldBytes(Savegame& save);

// Ok when the map fits the save: the thinkers walk from where the map's
// world ends (or, where that walk breaks, the world found by searching has
// the map's size, or cannot be measured); otherwise why not, for a message
// after the map's name.
Result<void> MapFits(Savegame& save, const MapData& map);

// The save's map from the WADs (IWAD first), named as game names it (by the
// IWAD where the game is unknown), when it fits the save.
struct SaveMap {
    MapData map;
    std::string name;  // "MAP07"
    std::string wad;   // the file name of the WAD the map came from
};
Result<SaveMap> LoadSaveMap(Savegame& save, const std::vector<std::string>& wadPaths, Game game);

}  // namespace talviron
