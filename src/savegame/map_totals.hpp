#pragma once

// What the intermission counts a player's kills, items and secrets
// against: the map's things as the game spawns them at the save's skill,
// and its secret sectors.

#include <cstdint>

#include "savegame/map_geometry.hpp"

namespace talviron {

struct LevelTotals {
    int kills = 0;
    int items = 0;
    int secrets = 0;
};

struct TotalsRules {
    std::int64_t skill = 0;  // 0-4, as the header holds it
    bool netgame = false;    // more than one player: multi-player things spawn
    // The Boom family's rules: a sector special with bit 128 is a secret, a
    // thing flagged friendly (128) is no kill, one flagged "not in co-op"
    // (64) is not spawned in one; a thing with bit 256 set keeps only the
    // original flags.
    bool boom = false;
};

LevelTotals CountTotals(const MapData& map, const TotalsRules& rules);

}  // namespace talviron
