#pragma once

#include <cstdint>

#include "savegame/savegame.hpp"

namespace talviron {

enum class WriteResult { Written, Failed, BodyNotFound, ReadOnly };

// Writes a field of player (or the header) as its kind and width say, with
// the writes that must go with it: the body's health beside the record's,
// an armour type beside armour points. Nothing is written into a save
// shown read-only. Written only when every one of those writes was made.
[[nodiscard]] WriteResult WriteValue(Savegame& save, PlayerRef player, FieldId id,
                                     std::int64_t value);

// The health of player's body alone, as wide as the record's health: where
// the game itself keeps the two apart (a dead player's record says 0, the
// body its negative health).
[[nodiscard]] WriteResult WriteBodyHealth(Savegame& save, PlayerRef player, std::int64_t value);

}  // namespace talviron
