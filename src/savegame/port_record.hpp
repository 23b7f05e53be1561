#pragma once

// The player record of the Boom family (Woof!, DSDA-Doom): every value a
// four-byte number, at offsets the port gives.

#include <array>

#include "savegame/layout.hpp"

namespace talviron {

struct PortRecordOffsets {
    Required<int> playerState, health, armor, armorType, powers, cards, backpack, readyWeapon,
        weapons, ammo, maxAmmo, cheats;
};

// The fields of such a record; powers, cards, weapons and ammunition in the
// game's order, four bytes apart; the kill, item and secret counts after
// the cheats and the refire count, as in player_t.
constexpr std::array<Field, 39> PortRecord(const PortRecordOffsets& o) {
    auto f = [](FieldId id, Required<int> offset, FieldKind kind) {
        return Field{.id = id, .scope = Scope::Player, .offset = offset, .width = 4, .kind = kind};
    };
    using F = FieldId;
    using K = FieldKind;
    return {{
        f(F::Health, o.health, K::Number),
        f(F::Armor, o.armor, K::Number),
        f(F::ArmorType, o.armorType, K::Number),
        f(F::Invulnerability, o.powers + 0, K::Power),
        f(F::Berserk, o.powers + 4, K::Power),
        f(F::PartialInvisibility, o.powers + 8, K::Power),
        f(F::RadiationSuit, o.powers + 12, K::Power),
        f(F::ComputerMap, o.powers + 16, K::Flag),
        f(F::LightAmp, o.powers + 20, K::Power),
        f(F::BlueCard, o.cards + 0, K::Flag),
        f(F::YellowCard, o.cards + 4, K::Flag),
        f(F::RedCard, o.cards + 8, K::Flag),
        f(F::BlueSkull, o.cards + 12, K::Flag),
        f(F::YellowSkull, o.cards + 16, K::Flag),
        f(F::RedSkull, o.cards + 20, K::Flag),
        f(F::Backpack, o.backpack, K::Flag),
        f(F::ReadyWeapon, o.readyWeapon, K::Number),
        f(F::Fist, o.weapons + 0, K::Flag),
        f(F::Pistol, o.weapons + 4, K::Flag),
        f(F::Shotgun, o.weapons + 8, K::Flag),
        f(F::Chaingun, o.weapons + 12, K::Flag),
        f(F::RocketLauncher, o.weapons + 16, K::Flag),
        f(F::PlasmaGun, o.weapons + 20, K::Flag),
        f(F::Bfg9000, o.weapons + 24, K::Flag),
        f(F::Chainsaw, o.weapons + 28, K::Flag),
        f(F::SuperShotgun, o.weapons + 32, K::Flag),
        f(F::Bullets, o.ammo + 0, K::Number),
        f(F::Shells, o.ammo + 4, K::Number),
        f(F::Cells, o.ammo + 8, K::Number),
        f(F::Rockets, o.ammo + 12, K::Number),
        f(F::BulletsMax, o.maxAmmo + 0, K::Number),
        f(F::ShellsMax, o.maxAmmo + 4, K::Number),
        f(F::CellsMax, o.maxAmmo + 8, K::Number),
        f(F::RocketsMax, o.maxAmmo + 12, K::Number),
        f(F::Cheats, o.cheats, K::Bits),
        f(F::PlayerState, o.playerState, K::Number),
        f(F::Kills, o.cheats + 8, K::Number),
        f(F::Items, o.cheats + 12, K::Number),
        f(F::Secrets, o.cheats + 16, K::Number),
    }};
}

}  // namespace talviron
