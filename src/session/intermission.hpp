#pragma once

// What the intermission shows: the level time, and a player's kills,
// items and secrets against the map's totals where the map is at hand.

#include <optional>
#include <string>
#include <vector>

#include "savegame/map_totals.hpp"
#include "session/session.hpp"

namespace talviron {

// The save's map from the WADs R would read (--wad, else those the save
// names or its folder's IWAD), when they are on this machine and the map
// fits the save; null otherwise. Read once per map and file.
const MapData* MapAtHand(Session& session);

// Why MapAtHand has no map (no WAD found, one that cannot be read, no such
// map in them, a map that does not fit); empty when it has one.
std::string WhyNoMapAtHand(Session& session);

// Why the WADs given with --wad give no map for this save; empty when none
// were given or they give it.
std::string WadNotUsed(Session& session);

// The totals of the save's map at its skill; null where the map is not at hand.
std::optional<LevelTotals> TotalsAtHand(Session& session);

// Tics as the intermission writes a time: "2:31", "1:02:03".
std::string TimeText(std::int64_t tics);

struct Tally {
    std::string label;  // "Time", "Kills", "Items", "Secrets"
    std::string value;  // "2:31", "12 / 40" (the total where it is known), "?"
};

// The level time, where the layout has it.
std::optional<Tally> TimeTally(Session& session);
// The current player's kills, items and secrets, where the layout has
// them; with the map's totals where it is at hand, unless withTotals is
// false (the map is not read then).
std::vector<Tally> CountTallies(Session& session, bool withTotals = true);
// Both, the time first.
std::vector<Tally> IntermissionTallies(Session& session);

}  // namespace talviron
