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

Result<StartFound> FindStart(Savegame& save, PlayerRef player,
                             const std::vector<std::string>& wadPaths, Game game) {
    if (save.layout->body == nullptr) {
        return Failure{std::string("the ") + save.layout->name +
                       " layout has no bodies the program knows"};
    }
    WadSet wads;
    for (const std::string& path : wadPaths) {
        Result<WadSource> source = OpenWadFile(path);
        if (!source) return Failure{"cannot open " + source.Reason()};
        if (Result<void> added = wads.Add(std::move(*source)); !added) {
            return Failure{added.Reason()};
        }
    }
    StartFound found;
    const int episode = HeaderNumber(save, FieldId::Episode);
    const int mapNumber = HeaderNumber(save, FieldId::Map);
    found.map = game == Game::Unknown ? MapLumpName(wads, episode, mapNumber)
                                      : MapName(game, episode, mapNumber);
    Result<MapData> load = LoadMap(wads, found.map);
    if (!load) return Failure{load.Reason()};
    const MapData& map = *load;
    std::string wadPath = wads.NameOf(wads.Lump(*wads.FindLast(found.map)).wad);
    found.wad = wadPath.substr(wadPath.find_last_of('/') + 1);
    if (auto unfit = MapUnfit(save, map)) {
        return Failure{found.map + " of " + found.wad + " is not the save's map: " + *unfit};
    }
    auto start = PlayerStart(map, player.index);
    if (!start) {
        return Failure{found.map + " has no start for player " + std::to_string(player.index + 1)};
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
