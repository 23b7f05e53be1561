#include "savegame/player_start.hpp"

#include "savegame/map_fit.hpp"
#include "savegame/map_geometry.hpp"

namespace talviron {
namespace {

int HeaderNumber(Savegame& save, FieldId id) {
    auto address = AddressOf(save, id);
    if (!address) return 1;
    NumberRead read = ReadField(save.file, *address);
    return read.ok ? static_cast<int>(read.value) : 1;
}

}  // namespace

StartFound FindStart(Savegame& save, PlayerRef player, const std::vector<std::string>& wadPaths,
                     Game game) {
    if (save.layout->body == nullptr) {
        return {.error = std::string("the ") + save.layout->name +
                         " layout has no bodies the program knows"};
    }
    WadSet wads;
    for (const std::string& path : wadPaths) {
        std::string error;
        auto source = OpenWadFile(path, error);
        if (!source) return {.error = "cannot open " + error};
        if (auto problem = wads.Add(std::move(*source))) return {.error = *problem};
    }
    StartFound found;
    const int episode = HeaderNumber(save, FieldId::Episode);
    const int mapNumber = HeaderNumber(save, FieldId::Map);
    found.map = game == Game::Unknown ? MapLumpName(wads, episode, mapNumber)
                                      : MapName(game, episode, mapNumber);
    MapLoad load = LoadMap(wads, found.map);
    if (!load.map) {
        found.error = load.error;
        return found;
    }
    const MapData& map = *load.map;
    std::string wadPath = wads.NameOf(wads.Lump(*wads.FindLast(found.map)).wad);
    found.wad = wadPath.substr(wadPath.find_last_of('/') + 1);
    if (auto unfit = MapUnfit(save, map)) {
        found.error = found.map + " of " + found.wad + " is not the save's map: " + *unfit;
        return found;
    }
    auto start = PlayerStart(map, player.index);
    if (!start) {
        found.error = found.map + " has no start for player " + std::to_string(player.index + 1);
        return found;
    }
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
