#include <string_view>

#include "savegame/file_reads.hpp"
#include "savegame/layout.hpp"

namespace talviron {
namespace {

using F = FieldId;

constexpr std::string_view VersionPrefix = "PrBoom ";
constexpr std::int64_t WadListAt = 48;
constexpr std::size_t LongestWadList = 64 * 1024;

int BidPrBoom(SaveFile& file) {
    return ReadString(file, 24, VersionPrefix.size()) == VersionPrefix ? ExactBid : 0;
}

std::optional<Anchors> PrBoomAnchors(SaveFile& file) {
    auto wadsEnd = FindZero(file, WadListAt, LongestWadList);
    if (!wadsEnd) return std::nullopt;
    return Anchors{.afterWads = *wadsEnd + 1, .recordsStart = 0};
}

// After the WAD list: a signature of four 0xff bytes and the package
// version, then the complevel, skill, episode, map and presence bytes.
// clang-format off
constexpr Field PrBoomHeader[] = {
    {.id = F::Description,    .scope = Scope::Header,    .offset = 0,  .width = 24, .kind = FieldKind::Text},
    {.id = F::Version,        .scope = Scope::Header,    .offset = 24, .width = 16, .kind = FieldKind::Text},
    {.id = F::Skill,          .scope = Scope::AfterWads, .offset = 9,  .width = 1,  .kind = FieldKind::Number},
    {.id = F::Episode,        .scope = Scope::AfterWads, .offset = 10, .width = 1,  .kind = FieldKind::Number},
    {.id = F::Map,            .scope = Scope::AfterWads, .offset = 11, .width = 1,  .kind = FieldKind::Number},
    {.id = F::Player1Present, .scope = Scope::AfterWads, .offset = 12, .width = 1,  .kind = FieldKind::Flag},
    {.id = F::Player2Present, .scope = Scope::AfterWads, .offset = 13, .width = 1,  .kind = FieldKind::Flag},
    {.id = F::Player3Present, .scope = Scope::AfterWads, .offset = 14, .width = 1,  .kind = FieldKind::Flag},
    {.id = F::Player4Present, .scope = Scope::AfterWads, .offset = 15, .width = 1,  .kind = FieldKind::Flag},
};
// clang-format on

}  // namespace
}  // namespace talviron

// Declared by its line in layouts.def: one without a line does not compile.
const talviron::Layout talviron::PrBoomLayout{
    .name = "PrBoom+",
    .bid = BidPrBoom,
    .anchors = PrBoomAnchors,
    .playerStride = 352,
    .recordsOfPresentPlayersOnly = true,
    .namedEpisodes = 4,
    .body = nullptr,
    .readOnlyBecause = "PrBoom+ save: no engine here proves its edits, shown read-only.",
    .fits = nullptr,
    .headerFields = PrBoomHeader,
    .playerFields = {},
    .wadListAt = WadListAt,
    .boomMaps = true,
};
