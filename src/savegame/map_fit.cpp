#include "savegame/map_fit.hpp"

#include <vector>

#include "savegame/map_names.hpp"
#include "savegame/record_check.hpp"
#include "savegame/thinker_walk.hpp"

namespace talviron {

std::optional<std::int64_t> SavedWorldBytes(Savegame& save) {
    const BodyRule* rule = save.layout->body;
    auto size = save.file.Size();
    if (rule == nullptr || !size || save.layout->thinkers == nullptr) return std::nullopt;
    SaveBytes bytes(save.file, *size);
    const std::int64_t recordsEnd = RecordsEnd(save);
    auto marker = EndMarkerOf(save.file, *save.layout);
    ThinkerWalk walk =
        WalkThinkers(bytes, recordsEnd, marker.value_or(*size), *rule, *save.layout->thinkers);
    if (bytes.Failed() || !walk.chainStart || *walk.chainStart < recordsEnd) return std::nullopt;
    return *walk.chainStart - recordsEnd;
}

namespace {

// As --check walks with the map: the thinkers from where a world of
// worldBytes (after the records, and their padding where the format pads
// them) ends, to the end of their list. Nothing is searched for.
bool ThinkersFollow(Savegame& save, std::int64_t worldBytes, std::int64_t sectors) {
    const Layout& layout = *save.layout;
    auto size = save.file.Size();
    if (layout.thinkers == nullptr || layout.check == nullptr || !size) return false;
    const std::int64_t recordsEnd = RecordsEnd(save);
    const std::int64_t from =
        layout.check->worldPadded ? (recordsEnd + 3) & ~std::int64_t{3} : recordsEnd;
    const std::int64_t end = EndMarkerOf(save.file, layout).value_or(*size);
    if (from + worldBytes >= end) return false;
    SaveBytes bytes(save.file, *size);
    ThinkerWalk walk =
        WalkThinkersFrom(bytes, from + worldBytes, end, *layout.body, *layout.thinkers, sectors);
    return !bytes.Failed() && !walk.broken;
}

}  // namespace

Result<void> MapFits(Savegame& save, const MapData& map) {
    const BodyRule* rule = save.layout->body;
    if (rule == nullptr) return {};
    const auto sectors = static_cast<std::int64_t>(map.floors.size());
    std::int64_t least = sectors * rule->sectorRecord;
    if (rule->lineRecord == 0) {
        auto world = SavedWorldBytes(save);
        if (!world || least <= *world) return {};
        return Failure{"its " + std::to_string(sectors) + " sectors need " + std::to_string(least) +
                       " bytes of the save's world, which has " + std::to_string(*world)};
    }
    least = WorldRecordBytes(*rule, sectors, static_cast<std::int64_t>(map.lines),
                             static_cast<std::int64_t>(map.linedSides)) +
            rule->afterWorld;
    // The map's world walked exactly: the thinkers start where it ends.
    if (ThinkersFollow(save, least, sectors)) return {};
    // Else the world's size the thinkers are found at, for the message, or
    // when that walk broke on the save's own thinkers (a class whose size is
    // not known), for the answer; the world may begin on a multiple of four:
    // up to three bytes of padding.
    auto world = SavedWorldBytes(save);
    if (!world || (*world >= least && *world <= least + 3)) return {};
    return Failure{"its " + std::to_string(sectors) + " sectors, " + std::to_string(map.lines) +
                   " lines and " + std::to_string(map.linedSides) + " sides make " +
                   std::to_string(least) + " bytes; the save's has " + std::to_string(*world)};
}

namespace {

int HeaderNumber(Savegame& save, FieldId id) {
    auto address = AddressOf(save, id);
    if (!address) return 1;
    NumberRead read = ReadField(save.file, *address);
    return read.ok ? static_cast<int>(read.value) : 1;
}

}  // namespace

Result<SaveMap> LoadSaveMap(Savegame& save, const std::vector<std::string>& wadPaths, Game game) {
    Result<WadSet> opened = OpenWads(wadPaths);
    if (!opened) return Failure{opened.Reason()};
    WadSet& wads = *opened;
    const int episode = HeaderNumber(save, FieldId::Episode);
    const int mapNumber = HeaderNumber(save, FieldId::Map);
    std::string name = game == Game::Unknown ? MapLumpName(wads, episode, mapNumber)
                                             : MapName(game, episode, mapNumber);
    Result<MapData> load = LoadMap(wads, name);
    if (!load) return Failure{load.Reason()};
    std::string wadPath = wads.NameOf(wads.Lump(*wads.FindLast(name)).wad);
    std::string wad = wadPath.substr(wadPath.find_last_of('/') + 1);
    if (Result<void> fits = MapFits(save, *load); !fits) {
        return Failure{name + " of " + wad + " is not the save's map: " + fits.Reason()};
    }
    return SaveMap{.map = std::move(*load), .name = name, .wad = wad};
}

}  // namespace talviron
