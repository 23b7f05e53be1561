#pragma once

// What DOOM 1.9 and the ports that keep its format share: the map object's
// layout and the end marker.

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
