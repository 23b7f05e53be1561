/*
 * Decides whether a save's structure holds together, ending at the first thing that does not fit.
 * RecordsFit goes step by step: the presence flags give the number of records, that number gives
 * where they end, and the stretch from there to the end marker is what the thinker walk and the
 * search for bodies cover.
 */
#include "savegame/record_check.hpp"

#include <algorithm>

#include "savegame/fields.hpp"
#include "savegame/player_body.hpp"
#include "savegame/remembered.hpp"
#include "savegame/thinker_walk.hpp"

namespace talviron {

// The answer, even that there is no marker, is remembered by body rule for the file's present
// content, unless a read failed meanwhile. The cache has one slot, so another file or rule
// replaces it.
std::optional<std::int64_t> EndMarkerOf(SaveFile& file, const Layout& layout) {
    if (layout.body == nullptr) return std::nullopt;
    static Remembered<const BodyRule*, std::optional<std::int64_t>> found;
    return found.Get(file, layout.body, [&]() -> std::optional<std::int64_t> {
        auto size = file.Size();
        if (!size) return std::nullopt;
        return layout.body->endMarker(file, *size);
    });
}

std::array<bool, MaxPlayers> PlayersInGame(SaveFile& file, const Layout& layout,
                                           const Anchors& anchors) {
    std::array<bool, MaxPlayers> present{};
    for (int p = 0; p < MaxPlayers; ++p) {
        auto address = Locate(layout, anchors, PresenceField(p), 0);
        present[static_cast<std::size_t>(p)] = address && ReadFieldFlag(file, *address).set;
    }
    return present;
}

Result<void> RecordsFit(SaveFile& file, const Layout& layout, const Anchors& anchors) {
    const std::array<bool, MaxPlayers> present = PlayersInGame(file, layout, anchors);
    const int records = static_cast<int>(std::count(present.begin(), present.end(), true));
    if (records == 0) return Failure{"no player is in the game"};
    auto marker = EndMarkerOf(file, layout);
    if (!marker) return Failure{"no end marker where the format has it"};
    std::int64_t recordsEnd = RecordsEndOf(layout, anchors, records);
    if (recordsEnd > *marker) return Failure{"the players' records run past the end marker"};
    if (*marker - recordsEnd > LargestBodySearch) return Failure{"far larger than any savegame"};
    if (layout.thinkers != nullptr) {
        // The map objects and specials, walked as the game's loader walks
        // them, up to the end marker.
        SaveBytes bytes(file, *marker + 1);
        ThinkerWalk walk = WalkThinkers(bytes, recordsEnd, *marker, *layout.body, *layout.thinkers);
        // Asked before walk.broken: bytes that could not be read come back as 0, and the walk may
        // have broken on those and not on the file's own.
        if (bytes.Failed()) return Failure{"the file cannot be read"};
        if (walk.broken) return Failure{"the thinkers do not walk: " + walk.broken->message};
    }
    PlayerObjects objects = FindPlayerObjects(file, *layout.body, recordsEnd, *marker);
    for (int p = 0; p < MaxPlayers; ++p) {
        if (present[static_cast<std::size_t>(p)] && !objects.body[static_cast<std::size_t>(p)]) {
            return Failure{"no body of player " + std::to_string(p + 1) + " among the map objects"};
        }
    }
    return {};
}

}  // namespace talviron
