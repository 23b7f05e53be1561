#pragma once

// The thinkers of a save, walked as the game's loader walks them, without
// the map's WAD: the world's size is unknown, so the chain is found from a
// map object naming a player and followed back to its first object, then
// walked forward by the format's table of class bytes to the end of the
// specials.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "savegame/layout.hpp"

namespace talviron {

struct WalkBreak {
    std::int64_t offset;
    std::string kind;  // "thinker-class", "past-end", "end-marker", "no-thinkers", "world"
    std::string message;
};

struct ThinkerWalk {
    std::optional<std::int64_t> chainStart;  // the first thinker's class byte
    std::vector<std::int64_t> mobjs{};       // each map object's first byte, in order
    int specials = 0;
    // The last list's end class byte, once every thinker has been walked.
    std::optional<std::int64_t> listEnd{};
    std::optional<std::int64_t> marker{};  // DOOM 1.9: the end marker after the end of specials
    std::optional<WalkBreak> broken;       // where the walk stopped, and why
};

// Over the whole file held in memory, up to `end` (the end marker, or the
// file's size); the world follows the players' records, which end at
// recordsEnd.
ThinkerWalk WalkThinkers(std::span<const std::uint8_t> file, std::int64_t recordsEnd,
                         std::int64_t end, const BodyRule& body, const ThinkerFormat& format);

// DOOM 1.9 (and Crispy Doom): the walk, the world's 2-byte values before it
// and the end marker after it.
ThinkerWalk WalkVanillaThinkers(std::span<const std::uint8_t> file, std::int64_t recordsEnd);

// The player (1..4) a map object names, or 0.
std::uint32_t MobjPlayer(std::span<const std::uint8_t> file, std::int64_t mobj,
                         const BodyRule& body);

}  // namespace talviron
