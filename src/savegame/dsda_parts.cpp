#include "savegame/dsda_parts.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "savegame/file_reads.hpp"
#include "savegame/player_body.hpp"

namespace talviron {
namespace {

using F = FieldId;

constexpr std::size_t LongestWadList = 64 * 1024;
constexpr std::uint8_t Mbf21 = 21;
constexpr std::uint8_t EndMarker = DsdaEndMarker;
// Complevel, skill, episode, map, 32 presence bytes, the music number.
constexpr std::int64_t GameBytes = 37;
// The MUSINFO item before the options; after them the exit data (map,
// position, flags, angle), the default colormap, the level time, the total
// time, the levels completed and two tic counters.
constexpr std::int64_t BeforeOptions = 4;
constexpr std::int64_t AfterOptions = 16 + 4 + 5 * 4;

std::optional<std::int64_t> LastByteMarker(SaveFile& file, std::int64_t size) {
    if (ReadU8(file, size - 1) != EndMarker) return std::nullopt;
    return size - 1;
}

// clang-format off
constexpr Field Header[] = {
    {.id = F::Description,    .scope = Scope::Header,    .offset = 0,  .width = 24, .kind = FieldKind::Text},
    {.id = F::Version,        .scope = Scope::Header,    .offset = 24, .width = 4,  .kind = FieldKind::Number},
    {.id = F::Skill,          .scope = Scope::AfterWads, .offset = 1,  .width = 1,  .kind = FieldKind::Number},
    {.id = F::Episode,        .scope = Scope::AfterWads, .offset = 2,  .width = 1,  .kind = FieldKind::Number},
    {.id = F::Map,            .scope = Scope::AfterWads, .offset = 3,  .width = 1,  .kind = FieldKind::Number},
    {.id = F::Player1Present, .scope = Scope::AfterWads, .offset = 4,  .width = 1,  .kind = FieldKind::Flag},
    {.id = F::Player2Present, .scope = Scope::AfterWads, .offset = 5,  .width = 1,  .kind = FieldKind::Flag},
    {.id = F::Player3Present, .scope = Scope::AfterWads, .offset = 6,  .width = 1,  .kind = FieldKind::Flag},
    {.id = F::Player4Present, .scope = Scope::AfterWads, .offset = 7,  .width = 1,  .kind = FieldKind::Flag},
    // After the exit data and the default colormap.
    {.id = F::LevelTime,      .scope = Scope::AfterOptions, .offset = 20, .width = 4,  .kind = FieldKind::Number},
};

// clang-format on

// The sector a special moves or lights, a door's line (-1: none) and a
// pressed button's line: pointers the release saved as numbers, 8 bytes.
constexpr SavedIndex SectorAt48[] = {
    {.what = "sector", .at = 48, .width = 8, .of = IndexOf::Sector}};
constexpr SavedIndex SectorAt56[] = {
    {.what = "sector", .at = 56, .width = 8, .of = IndexOf::Sector}};
constexpr SavedIndex DoorIndices[] = {
    {.what = "sector", .at = 56, .width = 8, .of = IndexOf::Sector},
    {.what = "line", .at = 88, .width = 8, .of = IndexOf::LineOrNone}};
constexpr SavedIndex ButtonIndices[] = {{.what = "line", .at = 0, .width = 8, .of = IndexOf::Line}};

// A map object's state, type, and the objects it follows, which the loader
// takes by number only below the count of map objects ("Corrupt savegame").
constexpr SavedIndex MobjIndices[] = {
    {.what = "state", .at = 176, .width = 8, .of = IndexOf::State},
    {.what = "type", .at = 156, .width = 4, .of = IndexOf::Type},
    {.what = "sprite", .at = 84, .width = 4, .of = IndexOf::Sprite},
    {.what = "frame", .at = 88, .width = 4, .of = IndexOf::Frame},
    {.what = "target", .at = 208, .width = 8, .of = IndexOf::MapObject},
    {.what = "tracer", .at = 296, .width = 8, .of = IndexOf::MapObject},
    {.what = "last enemy", .at = 304, .width = 8, .of = IndexOf::MapObject},
};

// The weapon's and the flash's sprites (24 bytes each) in the record: a
// state other than 0 is looked up.
constexpr SavedIndex Record028Indices[] = {
    {.what = "weapon sprite's state", .at = 352, .width = 8, .of = IndexOf::SpriteStateOrZero},
    {.what = "flash sprite's state", .at = 376, .width = 8, .of = IndexOf::SpriteStateOrZero},
};
constexpr SavedIndex Record027Indices[] = {
    {.what = "weapon sprite's state", .at = 344, .width = 8, .of = IndexOf::SpriteStateOrZero},
    {.what = "flash sprite's state", .at = 368, .width = 8, .of = IndexOf::SpriteStateOrZero},
};

// DOOM's tables in 0.27 to 0.29: a DEHACKED lump may add states, types and
// sprites without a bound; a sprite has at most 30 frames.
constexpr GameTables DoomTables{.states = {.entries = 1076, .dehackedAdds = true},
                                .types = {.entries = 145, .dehackedAdds = true},
                                .sprites = {.entries = 245, .dehackedAdds = true},
                                .frames = {.entries = 30}};

// clang-format off
// Raw x86-64 copies after their class byte, no padding, in one list with
// the map objects: the sizes of the structures in 0.27.5, 0.28.3 and 0.29.4
// (the same in all three). The Hexen scripts' class (27) is left out: its
// size is not known here.
constexpr ThinkerClass Specials[] = {
    {.id = 1,  .name = "ceiling",                   .padded = false, .size = 136, .indices = SectorAt56},
    {.id = 2,  .name = "door",                      .padded = false, .size = 104, .indices = DoorIndices},
    {.id = 3,  .name = "floor",                     .padded = false, .size = 128, .indices = SectorAt56},
    {.id = 4,  .name = "plat",                      .padded = false, .size = 104, .indices = SectorAt48},
    {.id = 5,  .name = "light flash",               .padded = false, .size = 80, .indices = SectorAt48},
    {.id = 6,  .name = "strobe",                    .padded = false, .size = 80, .indices = SectorAt48},
    {.id = 7,  .name = "glow",                      .padded = false, .size = 72, .indices = SectorAt48},
    {.id = 8,  .name = "ZDoom glow",                .padded = false, .size = 72},
    {.id = 9,  .name = "elevator",                  .padded = false, .size = 80, .indices = SectorAt56},
    {.id = 10, .name = "side scroller",             .padded = false, .size = 64},
    {.id = 11, .name = "controlled side scroller",  .padded = false, .size = 88},
    {.id = 12, .name = "floor scroller",            .padded = false, .size = 64},
    {.id = 13, .name = "controlled floor scroller", .padded = false, .size = 88},
    {.id = 14, .name = "ceiling scroller",          .padded = false, .size = 64},
    {.id = 15, .name = "controlled ceiling scroller", .padded = false, .size = 88},
    {.id = 16, .name = "carrying floor scroller",   .padded = false, .size = 64},
    {.id = 17, .name = "controlled carrying floor scroller", .padded = false, .size = 88},
    {.id = 18, .name = "ZDoom floor scroller",      .padded = false, .size = 64},
    {.id = 19, .name = "ZDoom ceiling scroller",    .padded = false, .size = 64},
    {.id = 20, .name = "thruster",                  .padded = false, .size = 64},
    {.id = 21, .name = "pusher",                    .padded = false, .size = 96},
    {.id = 22, .name = "fire flicker",              .padded = false, .size = 72, .indices = SectorAt48},
    {.id = 23, .name = "ZDoom flicker",             .padded = false, .size = 64},
    {.id = 24, .name = "friction",                  .padded = false, .size = 64},
    {.id = 25, .name = "light",                     .padded = false, .size = 80},
    {.id = 26, .name = "phase",                     .padded = false, .size = 64},
    {.id = 28, .name = "pillar",                    .padded = false, .size = 88},
    {.id = 29, .name = "floor waggle",              .padded = false, .size = 88},
    {.id = 30, .name = "ceiling waggle",            .padded = false, .size = 88},
    {.id = 31, .name = "rotating polyobject",       .padded = false, .size = 72},
    {.id = 32, .name = "moving polyobject",         .padded = false, .size = 72},
    {.id = 33, .name = "polyobject door",           .padded = false, .size = 96},
    {.id = 34, .name = "quake",                     .padded = false, .size = 72},
    {.id = 35, .name = "ambient sound",             .padded = false, .size = 96},
    // 0.29 only: a switch whose texture has not switched back yet.
    {.id = 36, .name = "button",                    .padded = false, .size = 32, .indices = ButtonIndices},
};
// clang-format on

// A record's shape in each release that writes version 5.
struct RecordShape {
    int stride;
    int viewheight;
    int health;
};
constexpr RecordShape Shape028{.stride = 792, .viewheight = 32, .health = 44};
constexpr RecordShape Shape027{.stride = 784, .viewheight = 28, .health = 40};
constexpr int ShortestStride = std::min(Shape028.stride, Shape027.stride);
constexpr std::int32_t Standing = 41 << 16;

// Every present player's record holds the body's health at the shape's
// offset (a dead player's 0 against the body's below it), and one of them
// stands alive at the shape's viewheight.
bool ShapeHolds(SaveFile& file, const Anchors& anchors, RecordShape shape) {
    std::array<bool, MaxPlayers> present{};
    int records = 0;
    for (int p = 0; p < MaxPlayers; ++p) {
        auto flag = ReadU8(file, anchors.afterWads + 4 + p);
        present[static_cast<std::size_t>(p)] = flag && *flag != 0;
        records += present[static_cast<std::size_t>(p)];
    }
    auto size = file.Size();
    if (records == 0 || !size) return false;
    auto marker = LastByteMarker(file, *size);
    std::int64_t recordsEnd = anchors.recordsStart + std::int64_t{records} * shape.stride;
    if (!marker || *marker - recordsEnd > LargestBodySearch) return false;
    // One search serves both shapes: from where the shorter records end. A
    // body is the last object naming its player, so one found before this
    // shape's records end means this shape's map objects name none.
    std::int64_t searchFrom = anchors.recordsStart + std::int64_t{records} * ShortestStride;
    PlayerObjects objects = FindPlayerObjects(file, DsdaLaterBody, searchFrom, *marker);
    bool standing = false;
    for (int p = 0, slot = 0; p < MaxPlayers; ++p) {
        if (!present[static_cast<std::size_t>(p)]) continue;
        std::int64_t record = anchors.recordsStart + std::int64_t{slot++} * shape.stride;
        auto body = objects.body[static_cast<std::size_t>(p)];
        if (!body || *body < recordsEnd) return false;
        auto health = ReadI32(file, record + shape.health);
        auto bodyHealth = ReadI32(file, *body + DsdaLaterBody.health);
        auto viewheight = ReadI32(file, record + shape.viewheight);
        if (!health || !bodyHealth || !viewheight) return false;
        if (*health != *bodyHealth && !(*health == 0 && *bodyHealth < 0)) return false;
        standing = standing || (*health > 0 && *viewheight == Standing);
    }
    return standing;
}

}  // namespace

const BodyRule DsdaLaterBody{.mobjClass = 0,
                             .padded = false,
                             .x = 48,
                             .y = 52,
                             .z = 56,
                             .angle = 80,
                             .radius = 132,
                             .type = 156,
                             .health = 196,
                             .player = 224,
                             .momentum = 140,
                             .floorz = 120,
                             .ceilingz = 124,
                             .sectorRecord = 78,
                             .fixedHeights = true,
                             // Measured on MAP01 and MAP07 of each release;
                             // the fields P_UnArchiveWorld copies add up
                             // to the same.
                             .lineRecord = 41,
                             .sideRecord = 14,
                             .afterWorld = 12,
                             .endMarker = LastByteMarker};

std::optional<std::uint32_t> DsdaSaveVersion(SaveFile& file) {
    auto first = ReadU8(file, DsdaWadListAt);
    // The WAD list holds full paths: it begins with a printable character.
    if (!first || *first < 0x20 || *first >= 0x7f) return std::nullopt;
    return ReadU32(file, DsdaSaveVersionAt);
}

std::optional<Anchors> DsdaContextAnchors(SaveFile& file) {
    auto wadsEnd = FindZero(file, DsdaWadListAt, LongestWadList);
    if (!wadsEnd) return std::nullopt;
    std::int64_t afterWads = *wadsEnd + 1;
    auto complevel = ReadU8(file, afterWads);
    if (!complevel) return std::nullopt;
    std::int64_t options = *complevel >= Mbf21 ? 46 : 64;
    return Anchors{.afterWads = afterWads,
                   .recordsStart = afterWads + GameBytes + BeforeOptions + options + AfterOptions,
                   .afterOptions = afterWads + GameBytes + BeforeOptions + options};
}

std::span<const Field> DsdaHeaderFields() {
    return Header;
}

std::span<const ThinkerClass> Dsda5Specials() {
    return std::span<const ThinkerClass>(Specials).first(std::size(Specials) - 1);
}

std::span<const ThinkerClass> Dsda6Specials() {
    return Specials;
}

Dsda5Verdict TellDsda5Apart(SaveFile& file) {
    auto anchors = DsdaContextAnchors(file);
    if (!anchors) return {Dsda5Release::Unproven, "the header cannot be followed"};
    bool is028 = ShapeHolds(file, *anchors, Shape028);
    bool is027 = ShapeHolds(file, *anchors, Shape027);
    if (is028 && !is027) return {Dsda5Release::Release028, nullptr};
    if (is027 && !is028) return {Dsda5Release::Release027, nullptr};
    if (is028) {
        return {Dsda5Release::Unproven,
                "its records read as those of 0.27 and of 0.28 alike: which release wrote it "
                "cannot be told"};
    }
    return {Dsda5Release::Unproven,
            "no player in the game stands alive with the body's health in the record of 0.28 "
            "(viewheight 41.0 at +32) or of 0.27 (at +28): which release wrote it cannot be told"};
}

// After the list the loader reads the sound targets, the thinkers' friend
// and enemy lists, the blockmap's links, the random number and automap
// state and its own counters, then wants the end marker ("Bad savegame"
// otherwise), and reads nothing after it. Those are not walked here: the
// marker is the last 0xe6 after the list, which is the file's last byte in
// every save DSDA-Doom writes.
void DsdaMarkerEnds(SaveBytes& file, std::int64_t listEnd, Findings& out) {
    const std::int64_t size = file.Size();
    std::int64_t marker = size - 1;
    while (marker > listEnd && file.U8(marker) != DsdaEndMarker) --marker;
    if (marker <= listEnd) {
        out.Add(size - 1, FindingKind::EndMarker,
                "no end marker: no byte after the thinkers' end at " + std::to_string(listEnd) +
                    " is 0xe6 (the game stops: \"Bad savegame\")");
        return;
    }
    if (marker < size - 1) {
        out.Add(marker + 1, FindingKind::LeftOver,
                std::to_string(size - 1 - marker) + " bytes after the end marker at " +
                    std::to_string(marker) +
                    " that no known trailer explains (the game does not read them)");
    }
}

const CheckRules DsdaLaterCheck{
    .coverage = "header, records, world, thinkers, specials, end marker, bodies",
    .worldPadded = false,
    .ends = DsdaMarkerEnds,
    .tables = DoomTables,
    .recordIndices = Record028Indices};

const CheckRules Dsda027Check{
    .coverage = "header, records, world, thinkers, specials, end marker, bodies",
    .worldPadded = false,
    .ends = DsdaMarkerEnds,
    .tables = DoomTables,
    .recordIndices = Record027Indices};

std::span<const SavedIndex> DsdaLaterMobjIndices() {
    return MobjIndices;
}

}  // namespace talviron
