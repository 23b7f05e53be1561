#include <string_view>

#include "savegame/file_reads.hpp"
#include "savegame/vanilla_body.hpp"

namespace talviron {
namespace {

using F = FieldId;

constexpr int Record = 52;

int BidDoom19(SaveFile& file) {
    return IsDoom19Version(file) ? ExactBid : 0;
}

std::optional<Anchors> Doom19Anchors(SaveFile&) {
    return Anchors{.afterWads = 0, .recordsStart = Record};
}

// The thinkers end on the marker, the file's last byte.
std::optional<std::int64_t> LastByteMarker(SaveFile& file, std::int64_t size) {
    if (ReadU8(file, size - 1) != VanillaEndMarker) return std::nullopt;
    return size - 1;
}

constexpr BodyRule Doom19Body = VanillaBody(LastByteMarker);

// clang-format off
constexpr Field Doom19Record[] = {
    {.id = F::Health,              .scope = Scope::Player, .offset = 32,  .width = 3, .kind = FieldKind::Number},
    {.id = F::Armor,               .scope = Scope::Player, .offset = 36,  .width = 3, .kind = FieldKind::Number},
    {.id = F::ArmorType,           .scope = Scope::Player, .offset = 40,  .width = 1, .kind = FieldKind::Number},
    {.id = F::Invulnerability,     .scope = Scope::Player, .offset = 44,  .width = 3, .kind = FieldKind::Power},
    {.id = F::Berserk,             .scope = Scope::Player, .offset = 48,  .width = 3, .kind = FieldKind::Power},
    {.id = F::PartialInvisibility, .scope = Scope::Player, .offset = 52,  .width = 3, .kind = FieldKind::Power},
    {.id = F::RadiationSuit,       .scope = Scope::Player, .offset = 56,  .width = 3, .kind = FieldKind::Power},
    {.id = F::ComputerMap,         .scope = Scope::Player, .offset = 60,  .width = 1, .kind = FieldKind::Flag},
    {.id = F::LightAmp,            .scope = Scope::Player, .offset = 64,  .width = 3, .kind = FieldKind::Power},
    {.id = F::BlueCard,            .scope = Scope::Player, .offset = 68,  .width = 1, .kind = FieldKind::Flag},
    {.id = F::YellowCard,          .scope = Scope::Player, .offset = 72,  .width = 1, .kind = FieldKind::Flag},
    {.id = F::RedCard,             .scope = Scope::Player, .offset = 76,  .width = 1, .kind = FieldKind::Flag},
    {.id = F::BlueSkull,           .scope = Scope::Player, .offset = 80,  .width = 1, .kind = FieldKind::Flag},
    {.id = F::YellowSkull,         .scope = Scope::Player, .offset = 84,  .width = 1, .kind = FieldKind::Flag},
    {.id = F::RedSkull,            .scope = Scope::Player, .offset = 88,  .width = 1, .kind = FieldKind::Flag},
    {.id = F::Backpack,            .scope = Scope::Player, .offset = 92,  .width = 1, .kind = FieldKind::Flag},
    {.id = F::ReadyWeapon,         .scope = Scope::Player, .offset = 112, .width = 1, .kind = FieldKind::Number},
    {.id = F::Fist,                .scope = Scope::Player, .offset = 120, .width = 1, .kind = FieldKind::Flag},
    {.id = F::Pistol,              .scope = Scope::Player, .offset = 124, .width = 1, .kind = FieldKind::Flag},
    {.id = F::Shotgun,             .scope = Scope::Player, .offset = 128, .width = 1, .kind = FieldKind::Flag},
    {.id = F::Chaingun,            .scope = Scope::Player, .offset = 132, .width = 1, .kind = FieldKind::Flag},
    {.id = F::RocketLauncher,      .scope = Scope::Player, .offset = 136, .width = 1, .kind = FieldKind::Flag},
    {.id = F::PlasmaGun,           .scope = Scope::Player, .offset = 140, .width = 1, .kind = FieldKind::Flag},
    {.id = F::Bfg9000,             .scope = Scope::Player, .offset = 144, .width = 1, .kind = FieldKind::Flag},
    {.id = F::Chainsaw,            .scope = Scope::Player, .offset = 148, .width = 1, .kind = FieldKind::Flag},
    {.id = F::SuperShotgun,        .scope = Scope::Player, .offset = 152, .width = 1, .kind = FieldKind::Flag},
    // The game keeps cells before rockets here.
    {.id = F::Bullets,             .scope = Scope::Player, .offset = 156, .width = 3, .kind = FieldKind::Number},
    {.id = F::Shells,              .scope = Scope::Player, .offset = 160, .width = 3, .kind = FieldKind::Number},
    {.id = F::Cells,               .scope = Scope::Player, .offset = 164, .width = 3, .kind = FieldKind::Number},
    {.id = F::Rockets,             .scope = Scope::Player, .offset = 168, .width = 3, .kind = FieldKind::Number},
    {.id = F::BulletsMax,          .scope = Scope::Player, .offset = 172, .width = 3, .kind = FieldKind::Number},
    {.id = F::ShellsMax,           .scope = Scope::Player, .offset = 176, .width = 3, .kind = FieldKind::Number},
    {.id = F::CellsMax,            .scope = Scope::Player, .offset = 180, .width = 3, .kind = FieldKind::Number},
    {.id = F::RocketsMax,          .scope = Scope::Player, .offset = 184, .width = 3, .kind = FieldKind::Number},
    {.id = F::Cheats,              .scope = Scope::Player, .offset = 196, .width = 3, .kind = FieldKind::Bits},
    {.id = F::PlayerState,         .scope = Scope::Player, .offset = 4,   .width = 4, .kind = FieldKind::Number},
    {.id = F::Kills,               .scope = Scope::Player, .offset = 204, .width = 4, .kind = FieldKind::Number},
    {.id = F::Items,               .scope = Scope::Player, .offset = 208, .width = 4, .kind = FieldKind::Number},
    {.id = F::Secrets,             .scope = Scope::Player, .offset = 212, .width = 4, .kind = FieldKind::Number},
};
// clang-format on

}  // namespace

bool IsDoom19Version(SaveFile& file) {
    std::string text = ReadString(file, 24, 16);
    std::string_view version = std::string_view(text).substr(0, text.find('\0'));
    for (std::string_view known :
         {"version 106", "version 107", "version 108", "version 109", "version 110"}) {
        if (version == known) return true;
    }
    return false;
}

std::span<const Field> Doom19PlayerFields() {
    return Doom19Record;
}

const Layout Doom19Layout{
    .name = "DOOM 1.9",
    .bid = BidDoom19,
    .anchors = Doom19Anchors,
    .playerStride = VanillaRecordSize,
    .recordsOfPresentPlayersOnly = true,
    .namedEpisodes = 4,
    .body = &Doom19Body,
    .readOnlyBecause = nullptr,
    .unfit = nullptr,
    .headerFields = VanillaHeaderFields(),
    .playerFields = Doom19Record,
};

}  // namespace talviron
