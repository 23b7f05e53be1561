#pragma once

#include <array>
#include <optional>
#include <string>

#include "savegame/layout.hpp"

namespace talviron {

// Before anything is written, the file's structure must follow as the
// game's loader follows it: a player in the game, the records ending
// before the end marker the format has, the thinkers walking to their end
// there (where the layout has a table of them), and each present player's
// body among the map objects. Values a player or this program may set
// (maxima, weapons owned, health) are never asked. Ok when the structure
// holds; otherwise why not.
Result<void> RecordsFit(SaveFile& file, const Layout& layout, const Anchors& anchors);

// Which players the header says are in the game.
std::array<bool, MaxPlayers> PlayersInGame(SaveFile& file, const Layout& layout,
                                           const Anchors& anchors);

// Where the thinkers end in the file, by the layout's body rule.
std::optional<std::int64_t> EndMarkerOf(SaveFile& file, const Layout& layout);

}  // namespace talviron
