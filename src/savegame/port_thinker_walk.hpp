#pragma once

// The thinkers of a port that lists them by class byte (Woof!, DSDA-Doom),
// walked as its loader walks them, without the map's WAD: the chain is
// found from a map object naming a player and followed back to its first
// object, then forward to the end of the specials.

#include <cstdint>
#include <span>

#include "savegame/layout.hpp"
#include "savegame/thinker_walk.hpp"

namespace talviron {

// Over the whole file held in memory, up to `end` (the end marker, or the
// file's size); the world follows the players' records, which end at
// recordsEnd.
ThinkerWalk WalkPortThinkers(std::span<const std::uint8_t> file, std::int64_t recordsEnd,
                             std::int64_t end, const BodyRule& body, const ThinkerFormat& format);

// The player (1..4) a map object names, or 0.
std::uint32_t MobjPlayer(std::span<const std::uint8_t> file, std::int64_t mobj,
                         const BodyRule& body);

}  // namespace talviron
