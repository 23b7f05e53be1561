/*
 * Works out where to put a player back: it takes the map the save names from the WADs, finds the
 * player's start on it and turns that into a move with position, floor height and angle. FindStart
 * hands the move back and writes no field itself.
 */
#include "savegame/player_start.hpp"

#include "savegame/map_fit.hpp"
#include "savegame/map_geometry.hpp"

namespace talviron {

Result<StartFound> FindStart(Savegame& save, PlayerRef player,
                             const std::vector<std::string>& wadPaths, Game game) {
    if (save.layout->body == nullptr) {
        return Failure{std::string("the ") + save.layout->name +
                       " layout has no bodies the program knows"};
    }
    Result<SaveMap> load = LoadSaveMap(save, wadPaths, game);
    if (!load) return Failure{load.Reason()};
    StartFound found{.map = load->name, .wad = load->wad};
    const MapData& map = load->map;
    auto start = PlayerStart(map, player.index);
    if (!start) {
        return Failure{found.map + " has no start for player " + std::to_string(player.index + 1)};
    }
    // Whole map units become 16.16 fixed point, as the game keeps positions: 64 gives 4194304.
    std::int32_t x = start->x * 65536;
    std::int32_t y = start->y * 65536;
    std::size_t sector = SectorAt(map, x, y);
    auto heights = SavedSectorHeights(save, sector, map.floors.size());
    if (!heights) {
        heights = SectorHeights{map.floors[sector] * 65536, map.ceilings[sector] * 65536};
        found.note = "the save's sector records were not found: the heights are the WAD's";
    }
    found.move = BodyMove{
        .x = x, .y = y, .z = heights->floor, .angle = StartAngle(*start), .heights = heights};
    return found;
}

}  // namespace talviron
