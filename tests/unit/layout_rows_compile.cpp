// Compiled, not run: a layout table that leaves out an offset, a width or a
// size must not compile (an int left out would be 0, and the row would read
// and write the file's first bytes). LEAVE_OUT names the member left out;
// without it every row is whole and the file compiles.

#include "savegame/layout.hpp"
#include "savegame/port_record.hpp"

namespace talviron {
namespace {

constexpr Field Row{.id = FieldId::Health,
                    .scope = Scope::Player,
#ifndef LEAVE_OUT_offset
                    .offset = 32,
#endif
#ifndef LEAVE_OUT_width
                    .width = 3,
#endif
                    .kind = FieldKind::Number};

constexpr BodyRule Body{.mobjClass = 1,
                        .padded = true,
                        .x = 12,
                        .y = 16,
                        .z = 20,
                        .angle = 32,
                        .radius = 64,
                        .type = 88,
#ifndef LEAVE_OUT_health
                        .health = 108,
#endif
                        .player = 132,
                        .momentum = 72,
                        .floorz = 56,
                        .ceilingz = 60,
                        .sectorRecord = 14,
                        .fixedHeights = false,
                        .endMarker = nullptr};

constexpr ThinkerClass Special{.id = 1,
                               .name = "door",
                               .padded = true,
#ifndef LEAVE_OUT_size
                               .size = 60
#endif
};

constexpr auto Record = PortRecord({.playerState = 4,
                                    .health = 40,
                                    .armor = 44,
                                    .armorType = 48,
                                    .powers = 52,
#ifndef LEAVE_OUT_cards
                                    .cards = 76,
#endif
                                    .backpack = 100,
                                    .readyWeapon = 120,
                                    .weapons = 128,
                                    .ammo = 164,
                                    .maxAmmo = 180,
                                    .cheats = 204});

static_assert(Row.offset == 32 && Row.width == 3 && Body.health == 108 && Special.size == 60 &&
              Record[0].offset == 40);

}  // namespace
}  // namespace talviron
