#pragma once

#include <cstdint>

#include "savegame/savegame.hpp"

namespace talviron {

enum class WriteResult { Written, Failed, BodyNotFound, ReadOnly };

// Writes a field of player (or the header) as its kind and width say, with
// the writes that must go with it: the body's health beside the record's,
// an armour type beside armour points. Nothing is written into a save
// shown read-only.
WriteResult WriteValue(Savegame& save, PlayerRef player, FieldId id, std::uint32_t value);

}  // namespace talviron
