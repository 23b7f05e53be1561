#pragma once

// The thinkers of a save, walked as the game's loader walks them by the
// format's table of class bytes, to the end of the last list. With the
// map, the walk starts where the world ends and the sound targets number
// the map's sectors. Without it, the start is looked for: each map object
// shaped as a player's body is followed back to the first object of its
// chain, a candidate start the check accepts only if the walk from it
// reaches the format's end marker cleanly.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "savegame/check_finding.hpp"
#include "savegame/layout.hpp"
#include "savegame/save_bytes.hpp"

namespace talviron {

struct WalkBreak {
    std::int64_t offset;
    FindingKind kind;  // PastEnd, ThinkerClass, ThinkerUnmeasured or NoThinkers
    std::string message;
};

struct ThinkerWalk {
    std::optional<std::int64_t> chainStart{};  // the first thinker's class byte
    std::vector<std::int64_t> mobjs{};         // each map object's first byte, in order
    int specials = 0;
    // Each special's record (after its class byte and padding) and class.
    std::vector<std::pair<std::int64_t, const ThinkerClass*>> specialRecords{};
    // The last list's end class byte, once every thinker has been walked.
    std::optional<std::int64_t> listEnd{};
    std::optional<WalkBreak> broken{};  // where the walk stopped, and why
};

// From the class byte at start up to end (the file's size, or less);
// sectors: the map's count, the number of the sound targets between the
// lists where the format has them (null: looked for).
ThinkerWalk WalkThinkersFrom(SaveBytes& file, std::int64_t start, std::int64_t end,
                             const BodyRule& body, const ThinkerFormat& format,
                             std::optional<std::int64_t> sectors);

// Without the map: candidate starts after recordsEnd, in file order, each
// given to take until it takes one (returns true); at most MostChainStarts
// of them, looked for no further than LargestChainSearch bytes after the
// records (the largest maps' world and thinkers are a few megabytes), so
// bytes appended to a save, however many, are not all read.
constexpr std::size_t MostChainStarts = 32;
constexpr std::int64_t LargestChainSearch = 64 * 1024 * 1024;
void ForChainStarts(SaveBytes& file, std::int64_t recordsEnd, const BodyRule& body,
                    const ThinkerFormat& format, const std::function<bool(std::int64_t)>& take);

// The walk from the first candidate start that walks to the end of the
// list: map data before the thinkers can look like a player's map object.
// When none does, the first candidate's walk (NoThinkers when there is none).
ThinkerWalk WalkThinkers(SaveBytes& file, std::int64_t recordsEnd, std::int64_t end,
                         const BodyRule& body, const ThinkerFormat& format);

// The player (1..4) a map object names, or 0.
std::uint32_t MobjPlayer(SaveBytes& file, std::int64_t mobj, const BodyRule& body);

}  // namespace talviron
