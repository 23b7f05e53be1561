#include <cctype>
#include <string_view>

#include "savegame/file_reads.hpp"
#include "savegame/layout.hpp"

namespace talviron {
namespace {

using F = FieldId;

constexpr int Record = 50;

// The version text every release writes: "version " and three digits.
bool IsVersionForm(SaveFile& file) {
    std::string text = ReadString(file, 24, 16);
    std::string_view version = std::string_view(text).substr(0, text.find('\0'));
    constexpr std::string_view prefix = "version ";
    if (!version.starts_with(prefix) || version.size() != prefix.size() + 3) return false;
    for (char c : version.substr(prefix.size())) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

int BidClassic(SaveFile& file) {
    return IsVersionForm(file) ? FallbackBid : 0;
}

int BidNothing(SaveFile&) {
    return 0;
}

std::optional<Anchors> ClassicAnchors(SaveFile&) {
    return Anchors{.afterWads = 0, .recordsStart = Record};
}

// The header as the first releases read it: texts up to their zero byte.
// clang-format off
constexpr Field ClassicHeader[] = {
    {.id = F::Description,    .scope = Scope::Header, .offset = 0,  .width = 0, .kind = FieldKind::Text},
    {.id = F::Version,        .scope = Scope::Header, .offset = 24, .width = 0, .kind = FieldKind::Text},
    {.id = F::Skill,          .scope = Scope::Header, .offset = 40, .width = 1, .kind = FieldKind::Number},
    {.id = F::Episode,        .scope = Scope::Header, .offset = 41, .width = 1, .kind = FieldKind::Number},
    {.id = F::Map,            .scope = Scope::Header, .offset = 42, .width = 1, .kind = FieldKind::Number},
    {.id = F::Player1Present, .scope = Scope::Header, .offset = 43, .width = 1, .kind = FieldKind::Flag},
    {.id = F::Player2Present, .scope = Scope::Header, .offset = 44, .width = 1, .kind = FieldKind::Flag},
    {.id = F::Player3Present, .scope = Scope::Header, .offset = 45, .width = 1, .kind = FieldKind::Flag},
    {.id = F::Player4Present, .scope = Scope::Header, .offset = 46, .width = 1, .kind = FieldKind::Flag},
    {.id = F::LevelTime,      .scope = Scope::Header, .offset = 47, .width = 3, .kind = FieldKind::High},
};

constexpr Field ClassicRecord[] = {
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
    // The weapon slots begin with the fist at +120, which is always owned.
    {.id = F::Pistol,              .scope = Scope::Player, .offset = 124, .width = 1, .kind = FieldKind::Flag},
    {.id = F::Shotgun,             .scope = Scope::Player, .offset = 128, .width = 1, .kind = FieldKind::Flag},
    {.id = F::Chaingun,            .scope = Scope::Player, .offset = 132, .width = 1, .kind = FieldKind::Flag},
    {.id = F::RocketLauncher,      .scope = Scope::Player, .offset = 136, .width = 1, .kind = FieldKind::Flag},
    {.id = F::PlasmaGun,           .scope = Scope::Player, .offset = 140, .width = 1, .kind = FieldKind::Flag},
    {.id = F::Bfg9000,             .scope = Scope::Player, .offset = 144, .width = 1, .kind = FieldKind::Flag},
    {.id = F::Chainsaw,            .scope = Scope::Player, .offset = 148, .width = 1, .kind = FieldKind::Flag},
    {.id = F::Bullets,             .scope = Scope::Player, .offset = 152, .width = 3, .kind = FieldKind::Number},
    {.id = F::Shells,              .scope = Scope::Player, .offset = 156, .width = 3, .kind = FieldKind::Number},
    {.id = F::Rockets,             .scope = Scope::Player, .offset = 160, .width = 3, .kind = FieldKind::Number},
    {.id = F::Cells,               .scope = Scope::Player, .offset = 164, .width = 3, .kind = FieldKind::Number},
    {.id = F::BulletsMax,          .scope = Scope::Player, .offset = 168, .width = 3, .kind = FieldKind::Number},
    {.id = F::ShellsMax,           .scope = Scope::Player, .offset = 172, .width = 3, .kind = FieldKind::Number},
    {.id = F::RocketsMax,          .scope = Scope::Player, .offset = 176, .width = 3, .kind = FieldKind::Number},
    {.id = F::CellsMax,            .scope = Scope::Player, .offset = 180, .width = 3, .kind = FieldKind::Number},
    {.id = F::Cheats,              .scope = Scope::Player, .offset = 192, .width = 3, .kind = FieldKind::Bits},
    // As DOOM 1.9's, one weapon slot sooner.
    {.id = F::PlayerState,         .scope = Scope::Player, .offset = 4,   .width = 4, .kind = FieldKind::Number},
    {.id = F::Kills,               .scope = Scope::Player, .offset = 200, .width = 4, .kind = FieldKind::Number},
    {.id = F::Items,               .scope = Scope::Player, .offset = 204, .width = 4, .kind = FieldKind::Number},
    {.id = F::Secrets,             .scope = Scope::Player, .offset = 208, .width = 4, .kind = FieldKind::Number},
};
// clang-format on

}  // namespace
}  // namespace talviron

// Declared by its line in layouts.def: one without a line does not compile.
const talviron::Layout talviron::ClassicLayout{
    .name = "classic",
    .bid = BidClassic,
    .anchors = ClassicAnchors,
    .playerStride = PlayerStride,
    .recordsOfPresentPlayersOnly = false,
    .namedEpisodes = 3,
    .body = nullptr,
    .readOnlyBecause = nullptr,
    .fits = nullptr,
    .headerFields = ClassicHeader,
    .playerFields = ClassicRecord,
    .onlyGame = Game::Doom,
};

// What no layout takes: shown as the classic layout would show it, so the
// user sees what the file holds, but never written.
const talviron::Layout talviron::UnknownLayout{
    .name = "unknown",
    .bid = BidNothing,
    .anchors = ClassicAnchors,
    .playerStride = PlayerStride,
    .recordsOfPresentPlayersOnly = false,
    .namedEpisodes = 3,
    .body = nullptr,
    .readOnlyBecause = "Unrecognised savegame version: shown as the classic layout, read-only.",
    .fits = nullptr,
    .headerFields = ClassicHeader,
    .playerFields = ClassicRecord,
    .standIn = true,
};
