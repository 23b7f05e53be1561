#pragma once

// What DOOM 1.9 and the ports that keep its format share: the map object's
// layout and the end marker; and the part of the player's record every
// release of DOOM shares.

#include <array>
#include <span>
#include <utility>

#include "savegame/layout.hpp"

namespace talviron {

constexpr std::uint8_t VanillaEndMarker = 0x1d;
constexpr int VanillaRecordSize = 280;

// The map object as DOOM 1.9 saves it, after its class byte 1 and padding.
constexpr BodyRule VanillaBody(std::optional<std::int64_t> (*endMarker)(SaveFile&, std::int64_t)) {
    return {.mobjClass = 1,
            .padded = true,
            .x = 12,
            .y = 16,
            .z = 20,
            .angle = 32,
            .radius = 64,
            .type = 88,
            .health = 108,
            .player = 132,
            .momentum = 72,
            .floorz = 56,
            .ceilingz = 60,
            .sectorRecord = 14,
            .fixedHeights = false,
            .lineRecord = 6,
            .sideRecord = 10,
            .endMarker = endMarker};
}

// The end marker as DOOM 1.9's loader finds it: the byte after the end of
// the thinkers' lists, walked from the players' records by the layout's
// anchors and body rule. What follows it (bytes appended, Crispy Doom's
// trailer) the loader does not read, so it is not the file's last byte.
// Null when the walk does not reach a marker.
std::optional<std::int64_t> VanillaWalkedMarker(SaveFile& file, std::int64_t size,
                                                const Layout& layout);

// What every release of DOOM keeps at the same place in a player's record,
// from the first ones on: health to the skull keys, and the pistol to the
// chainsaw (1.9's record also shows the fist before them and the super
// shotgun after them).
// clang-format off
inline constexpr Field VanillaStatusFields[] = {
    {.id = FieldId::Health,              .scope = Scope::Player, .offset = 32,  .width = 3, .kind = FieldKind::Number},
    {.id = FieldId::Armor,               .scope = Scope::Player, .offset = 36,  .width = 3, .kind = FieldKind::Number},
    {.id = FieldId::ArmorType,           .scope = Scope::Player, .offset = 40,  .width = 1, .kind = FieldKind::Number},
    {.id = FieldId::Invulnerability,     .scope = Scope::Player, .offset = 44,  .width = 3, .kind = FieldKind::Power},
    {.id = FieldId::Berserk,             .scope = Scope::Player, .offset = 48,  .width = 3, .kind = FieldKind::Power},
    {.id = FieldId::PartialInvisibility, .scope = Scope::Player, .offset = 52,  .width = 3, .kind = FieldKind::Power},
    {.id = FieldId::RadiationSuit,       .scope = Scope::Player, .offset = 56,  .width = 3, .kind = FieldKind::Power},
    {.id = FieldId::ComputerMap,         .scope = Scope::Player, .offset = 60,  .width = 1, .kind = FieldKind::Flag},
    {.id = FieldId::LightAmp,            .scope = Scope::Player, .offset = 64,  .width = 3, .kind = FieldKind::Power},
    {.id = FieldId::BlueCard,            .scope = Scope::Player, .offset = 68,  .width = 1, .kind = FieldKind::Flag},
    {.id = FieldId::YellowCard,          .scope = Scope::Player, .offset = 72,  .width = 1, .kind = FieldKind::Flag},
    {.id = FieldId::RedCard,             .scope = Scope::Player, .offset = 76,  .width = 1, .kind = FieldKind::Flag},
    {.id = FieldId::BlueSkull,           .scope = Scope::Player, .offset = 80,  .width = 1, .kind = FieldKind::Flag},
    {.id = FieldId::YellowSkull,         .scope = Scope::Player, .offset = 84,  .width = 1, .kind = FieldKind::Flag},
    {.id = FieldId::RedSkull,            .scope = Scope::Player, .offset = 88,  .width = 1, .kind = FieldKind::Flag},
};
inline constexpr Field VanillaWeaponFields[] = {
    {.id = FieldId::Pistol,              .scope = Scope::Player, .offset = 124, .width = 1, .kind = FieldKind::Flag},
    {.id = FieldId::Shotgun,             .scope = Scope::Player, .offset = 128, .width = 1, .kind = FieldKind::Flag},
    {.id = FieldId::Chaingun,            .scope = Scope::Player, .offset = 132, .width = 1, .kind = FieldKind::Flag},
    {.id = FieldId::RocketLauncher,      .scope = Scope::Player, .offset = 136, .width = 1, .kind = FieldKind::Flag},
    {.id = FieldId::PlasmaGun,           .scope = Scope::Player, .offset = 140, .width = 1, .kind = FieldKind::Flag},
    {.id = FieldId::Bfg9000,             .scope = Scope::Player, .offset = 144, .width = 1, .kind = FieldKind::Flag},
    {.id = FieldId::Chainsaw,            .scope = Scope::Player, .offset = 148, .width = 1, .kind = FieldKind::Flag},
};
// clang-format on

// The parts of a record one after the other, as one table.
template <std::size_t... N>
constexpr std::array<Field, (N + ...)> JoinedFields(const Field (&... parts)[N]) {
    const std::span<const Field> spans[] = {parts...};
    auto at = [&](std::size_t i) {
        std::size_t part = 0;
        while (i >= spans[part].size()) i -= spans[part++].size();
        return spans[part][i];
    };
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<Field, (N + ...)>{at(I)...};
    }(std::make_index_sequence<(N + ...)>{});
}

// The text a DOOM 1.9 savegame has at 24 ("version 109"), if one of the
// releases that write this format.
bool IsDoom19Version(SaveFile& file);

// The DOOM 1.9 player record, shared with Crispy Doom.
std::span<const Field> Doom19PlayerFields();

// The weapon's and the flash's sprites (16 bytes each) from 244 in the
// record, as DOOM 1.9 and the ports keeping its format read them: a state
// above 0 is looked up.
inline constexpr SavedIndex VanillaRecordIndices[] = {
    {.what = "weapon sprite's state", .at = 244, .width = 4, .of = IndexOf::SpriteState},
    {.what = "flash sprite's state", .at = 260, .width = 4, .of = IndexOf::SpriteState},
};

// DOOM 1.9's thinkers and world, shared with Crispy Doom.
extern const ThinkerFormat VanillaThinkers;

// The end marker right after the end of specials, as DOOM 1.9's loader
// reads it ("Bad savegame" otherwise); null when it is not there (the
// finding is added).
std::optional<std::int64_t> VanillaMarker(SaveBytes& file, std::int64_t listEnd, Findings& out);

}  // namespace talviron
