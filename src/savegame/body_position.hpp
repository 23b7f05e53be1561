#pragma once

// Moving the player's body: its position, its angle, and with a new
// position no momentum, so the game does not carry it on; with a new
// sector, the floor and ceiling heights the game keeps in the body.

#include <cstdint>
#include <optional>

#include "savegame/savegame.hpp"

namespace talviron {

// A sector's floor and ceiling, in 16.16 fixed point.
struct SectorHeights {
    std::int32_t floor;
    std::int32_t ceiling;
};

// Sector index's heights as the save holds them (a lift or door that has
// moved since the map started is where the save says), reading the
// sectors' records that follow the players' records; sectors is how many
// the map has, so that all of them are checked to lie before the thinkers'
// end. Null when the layout has no such records or they are not there.
std::optional<SectorHeights> SavedSectorHeights(Savegame& save, std::size_t sector,
                                                std::size_t sectors);

struct BodyMove {
    std::optional<std::int32_t> x, y, z;
    std::optional<std::uint32_t> angle;
    std::optional<SectorHeights> heights;  // the body's floorz and ceilingz
};

// The floor and ceiling heights the game last found under and over
// player's body; null when the body is not found.
std::optional<SectorHeights> ReadBodyHeights(Savegame& save, PlayerRef player);

enum class MoveResult { Written, NoBody, Failed, ReadOnly };

// Writes what move gives into player's body, in the file's own layout;
// momentum is zeroed when x, y or z is given.
[[nodiscard]] MoveResult MoveBody(Savegame& save, PlayerRef player, const BodyMove& move);

}  // namespace talviron
