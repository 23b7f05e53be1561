#include <cctype>
#include <string_view>

#include "savegame/file_reads.hpp"
#include "savegame/layout.hpp"
#include "savegame/vanilla_body.hpp"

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

// After the status and the weapons (the fist at +120, before the pistol, is
// always owned and not shown): the ammunition, cheats and counts.
constexpr Field ClassicRest[] = {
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
constexpr auto ClassicRecord = JoinedFields(VanillaStatusFields, VanillaWeaponFields, ClassicRest);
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
