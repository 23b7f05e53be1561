#pragma once

// What the game itself allows in a player's record, whatever the format:
// the weapons and the ammunition with their normal maxima.

#include <cstdint>

#include "savegame/layout.hpp"

namespace talviron {

struct AmmoRule {
    const char* name;
    FieldId count;
    FieldId max;
    std::int64_t normal;  // the maximum without a backpack, which doubles it
};

inline constexpr AmmoRule GameAmmo[] = {
    {"bullets", FieldId::Bullets, FieldId::BulletsMax, 200},
    {"shells", FieldId::Shells, FieldId::ShellsMax, 50},
    {"cells", FieldId::Cells, FieldId::CellsMax, 300},
    {"rockets", FieldId::Rockets, FieldId::RocketsMax, 50},
};

// The original status bar's six weapon numbers, 2 to 7: each drawn by the
// owned value of a weapon, the pistol to the BFG 9000.
inline constexpr NamedWeapon StatusBarArms[] = {
    {FieldId::Pistol, "pistol"},        {FieldId::Shotgun, "shotgun"},
    {FieldId::Chaingun, "chaingun"},    {FieldId::RocketLauncher, "rocket launcher"},
    {FieldId::PlasmaGun, "plasma gun"}, {FieldId::Bfg9000, "BFG 9000"},
};

// The weapons are numbered 0..8; a pending weapon may also be "no change".
constexpr std::int64_t GameWeapons = 9;
constexpr std::int64_t NoWeaponChange = 10;

// A player is alive (0), dead (1) or to be reborn (2).
constexpr std::int64_t GamePlayerStates = 3;

}  // namespace talviron
