#include "savegame/layout.hpp"

namespace talviron {
namespace {

using F = FieldId;

// Any file may be one: the layout every other one falls back to.
int BidClassic(std::string_view) {
    return FallbackBid;
}

// clang-format off
constexpr Field ClassicPlayerFields[] = {
    {.id = F::Health,              .scope = Scope::Player, .offset = 82,          .width = 3, .kind = FieldKind::Number},
    {.id = F::Armor,               .scope = Scope::Player, .offset = 86,          .width = 3, .kind = FieldKind::Number},
    {.id = F::ArmorType,           .scope = Scope::Player, .offset = 90,          .width = 1, .kind = FieldKind::Number},
    {.id = F::Invulnerability,     .scope = Scope::Player, .offset = 94,          .width = 3, .kind = FieldKind::Power},
    {.id = F::Berserk,             .scope = Scope::Player, .offset = 98,          .width = 3, .kind = FieldKind::Power},
    {.id = F::PartialInvisibility, .scope = Scope::Player, .offset = 102,         .width = 3, .kind = FieldKind::Power},
    {.id = F::RadiationSuit,       .scope = Scope::Player, .offset = 106,         .width = 3, .kind = FieldKind::Power},
    {.id = F::ComputerMap,         .scope = Scope::Player, .offset = 110,         .width = 1, .kind = FieldKind::Flag},
    {.id = F::LightAmp,            .scope = Scope::Player, .offset = 114,         .width = 3, .kind = FieldKind::Power},
    {.id = F::BlueCard,            .scope = Scope::Player, .offset = 118,         .width = 1, .kind = FieldKind::Flag},
    {.id = F::YellowCard,          .scope = Scope::Player, .offset = 122,         .width = 1, .kind = FieldKind::Flag},
    {.id = F::RedCard,             .scope = Scope::Player, .offset = 126,         .width = 1, .kind = FieldKind::Flag},
    {.id = F::BlueSkull,           .scope = Scope::Player, .offset = 130,         .width = 1, .kind = FieldKind::Flag},
    {.id = F::YellowSkull,         .scope = Scope::Player, .offset = 134,         .width = 1, .kind = FieldKind::Flag},
    {.id = F::RedSkull,            .scope = Scope::Player, .offset = 138,         .width = 1, .kind = FieldKind::Flag},
    // The weapon slots begin with the fist at 170, which is always owned.
    {.id = F::Pistol,              .scope = Scope::Player, .offset = 174,         .width = 1, .kind = FieldKind::Flag},
    {.id = F::Shotgun,             .scope = Scope::Player, .offset = 178,         .width = 1, .kind = FieldKind::Flag},
    {.id = F::Chaingun,            .scope = Scope::Player, .offset = 182,         .width = 1, .kind = FieldKind::Flag},
    {.id = F::RocketLauncher,      .scope = Scope::Player, .offset = 186,         .width = 1, .kind = FieldKind::Flag},
    {.id = F::PlasmaGun,           .scope = Scope::Player, .offset = 190,         .width = 1, .kind = FieldKind::Flag},
    {.id = F::Bfg9000,             .scope = Scope::Player, .offset = 194,         .width = 1, .kind = FieldKind::Flag},
    {.id = F::Chainsaw,            .scope = Scope::Player, .offset = 198,         .width = 1, .kind = FieldKind::Flag},
    {.id = F::Bullets,             .scope = Scope::Player, .offset = 202,         .width = 3, .kind = FieldKind::Number},
    {.id = F::Shells,              .scope = Scope::Player, .offset = 206,         .width = 3, .kind = FieldKind::Number},
    {.id = F::Rockets,             .scope = Scope::Player, .offset = 210,         .width = 3, .kind = FieldKind::Number},
    {.id = F::Cells,               .scope = Scope::Player, .offset = 214,         .width = 3, .kind = FieldKind::Number},
    {.id = F::BulletsMax,          .scope = Scope::Player, .offset = 218,         .width = 3, .kind = FieldKind::Number},
    {.id = F::ShellsMax,           .scope = Scope::Player, .offset = 222,         .width = 3, .kind = FieldKind::Number},
    {.id = F::RocketsMax,          .scope = Scope::Player, .offset = 226,         .width = 3, .kind = FieldKind::Number},
    {.id = F::CellsMax,            .scope = Scope::Player, .offset = 230,         .width = 3, .kind = FieldKind::Number},
    {.id = F::Cheats,              .scope = Scope::Player, .offset = 242,         .width = 3, .kind = FieldKind::Bits},
};
// clang-format on

}  // namespace

const Layout ClassicLayout{
    .name = "classic",
    .bid = BidClassic,
    .recordsStart = 50,
    .playerStride = PlayerStride,
    .recordsOfPresentPlayersOnly = false,
    .namedEpisodes = 3,
    .hasBodies = false,
    .playerFields = ClassicPlayerFields,
};

}  // namespace talviron
