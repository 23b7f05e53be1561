#include "savegame/map_totals.hpp"

#include <algorithm>

namespace talviron {
namespace {

// The things the game counts, by their map number: MF_COUNTKILL and
// MF_COUNTITEM in the engines' mobjinfo (the lost soul is no kill; the
// Boom ports add the dog and the two beta artefacts).
constexpr std::uint16_t Kills[] = {3004, 9,  64, 66, 67, 65, 3001, 3002, 58, 3005,
                                   3003, 69, 7,  68, 16, 71, 84,   72,   888};
constexpr std::uint16_t Items[] = {2014, 2015, 2013, 2022, 2023, 2024, 2026, 2045, 83, 2016, 2017};

constexpr std::uint16_t Easy = 1, Normal = 2, Hard = 4, NotSingle = 16, NotCoop = 64, Friend = 128,
                        Reserved = 256;
constexpr std::uint16_t SecretSector = 9, SecretBit = 128;

bool In(std::span<const std::uint16_t> types, std::int16_t type) {
    return std::find(types.begin(), types.end(), static_cast<std::uint16_t>(type)) != types.end();
}

}  // namespace

LevelTotals CountTotals(const MapData& map, const TotalsRules& rules) {
    // P_SpawnMapThing: the skill's bit, easy for 0 and 1, hard for 3 and 4.
    const std::uint16_t skillBit = rules.skill <= 1 ? Easy : rules.skill == 2 ? Normal : Hard;
    LevelTotals totals;
    for (const MapThing& thing : map.things) {
        auto flags = static_cast<std::uint16_t>(thing.flags);
        if (rules.boom && (flags & Reserved) != 0) flags &= Easy | Normal | Hard | 8 | NotSingle;
        if (!rules.netgame && (flags & NotSingle) != 0) continue;
        if (rules.boom && rules.netgame && (flags & NotCoop) != 0) continue;
        if ((flags & skillBit) == 0) continue;
        if (In(Kills, thing.type) && !(rules.boom && (flags & Friend) != 0)) ++totals.kills;
        if (In(Items, thing.type)) ++totals.items;
    }
    for (std::uint16_t special : map.sectorSpecials) {
        if (special == SecretSector || (rules.boom && (special & SecretBit) != 0)) {
            ++totals.secrets;
        }
    }
    return totals;
}

}  // namespace talviron
