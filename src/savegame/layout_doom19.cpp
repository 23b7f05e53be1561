#include "savegame/layout.hpp"

namespace talviron {
namespace {

using F = FieldId;

constexpr int Record = 52;

int BidDoom19(std::string_view version) {
    for (std::string_view known :
         {"version 106", "version 107", "version 108", "version 109", "version 110"}) {
        if (version == known) return ExactBid;
    }
    return 0;
}

// clang-format off
constexpr Field Doom19PlayerFields[] = {
    {.id = F::Health,              .scope = Scope::Player, .offset = Record + 32, .width = 3, .kind = FieldKind::Number},
    {.id = F::Armor,               .scope = Scope::Player, .offset = Record + 36, .width = 3, .kind = FieldKind::Number},
    {.id = F::ArmorType,           .scope = Scope::Player, .offset = Record + 40, .width = 1, .kind = FieldKind::Number},
    {.id = F::Invulnerability,     .scope = Scope::Player, .offset = Record + 44, .width = 3, .kind = FieldKind::Power},
    {.id = F::Berserk,             .scope = Scope::Player, .offset = Record + 48, .width = 3, .kind = FieldKind::Power},
    {.id = F::PartialInvisibility, .scope = Scope::Player, .offset = Record + 52, .width = 3, .kind = FieldKind::Power},
    {.id = F::RadiationSuit,       .scope = Scope::Player, .offset = Record + 56, .width = 3, .kind = FieldKind::Power},
    {.id = F::ComputerMap,         .scope = Scope::Player, .offset = Record + 60, .width = 1, .kind = FieldKind::Flag},
    {.id = F::LightAmp,            .scope = Scope::Player, .offset = Record + 64, .width = 3, .kind = FieldKind::Power},
    {.id = F::BlueCard,            .scope = Scope::Player, .offset = Record + 68, .width = 1, .kind = FieldKind::Flag},
    {.id = F::YellowCard,          .scope = Scope::Player, .offset = Record + 72, .width = 1, .kind = FieldKind::Flag},
    {.id = F::RedCard,             .scope = Scope::Player, .offset = Record + 76, .width = 1, .kind = FieldKind::Flag},
    {.id = F::BlueSkull,           .scope = Scope::Player, .offset = Record + 80, .width = 1, .kind = FieldKind::Flag},
    {.id = F::YellowSkull,         .scope = Scope::Player, .offset = Record + 84, .width = 1, .kind = FieldKind::Flag},
    {.id = F::RedSkull,            .scope = Scope::Player, .offset = Record + 88, .width = 1, .kind = FieldKind::Flag},
    // The fist's slot at +120 comes first and is always owned.
    {.id = F::Pistol,              .scope = Scope::Player, .offset = Record + 124, .width = 1, .kind = FieldKind::Flag},
    {.id = F::Shotgun,             .scope = Scope::Player, .offset = Record + 128, .width = 1, .kind = FieldKind::Flag},
    {.id = F::Chaingun,            .scope = Scope::Player, .offset = Record + 132, .width = 1, .kind = FieldKind::Flag},
    {.id = F::RocketLauncher,      .scope = Scope::Player, .offset = Record + 136, .width = 1, .kind = FieldKind::Flag},
    {.id = F::PlasmaGun,           .scope = Scope::Player, .offset = Record + 140, .width = 1, .kind = FieldKind::Flag},
    {.id = F::Bfg9000,             .scope = Scope::Player, .offset = Record + 144, .width = 1, .kind = FieldKind::Flag},
    {.id = F::Chainsaw,            .scope = Scope::Player, .offset = Record + 148, .width = 1, .kind = FieldKind::Flag},
    {.id = F::SuperShotgun,        .scope = Scope::Player, .offset = Record + 152, .width = 1, .kind = FieldKind::Flag},
    // The game keeps cells before rockets here.
    {.id = F::Bullets,             .scope = Scope::Player, .offset = Record + 156, .width = 3, .kind = FieldKind::Number},
    {.id = F::Shells,              .scope = Scope::Player, .offset = Record + 160, .width = 3, .kind = FieldKind::Number},
    {.id = F::Cells,               .scope = Scope::Player, .offset = Record + 164, .width = 3, .kind = FieldKind::Number},
    {.id = F::Rockets,             .scope = Scope::Player, .offset = Record + 168, .width = 3, .kind = FieldKind::Number},
    {.id = F::BulletsMax,          .scope = Scope::Player, .offset = Record + 172, .width = 3, .kind = FieldKind::Number},
    {.id = F::ShellsMax,           .scope = Scope::Player, .offset = Record + 176, .width = 3, .kind = FieldKind::Number},
    {.id = F::CellsMax,            .scope = Scope::Player, .offset = Record + 180, .width = 3, .kind = FieldKind::Number},
    {.id = F::RocketsMax,          .scope = Scope::Player, .offset = Record + 184, .width = 3, .kind = FieldKind::Number},
    {.id = F::Cheats,              .scope = Scope::Player, .offset = Record + 196, .width = 3, .kind = FieldKind::Bits},
};
// clang-format on

}  // namespace

const Layout Doom19Layout{
    .name = "DOOM 1.9",
    .bid = BidDoom19,
    .recordsStart = Record,
    .playerStride = 280,
    .recordsOfPresentPlayersOnly = true,
    .namedEpisodes = 4,
    .hasBodies = true,
    .playerFields = Doom19PlayerFields,
};

}  // namespace talviron
