#include <string>

#include "savegame/file_reads.hpp"
#include "savegame/port_record.hpp"
#include "savegame/record_check.hpp"

namespace talviron {
namespace {

using F = FieldId;

constexpr std::int64_t SaveVersionAt = 24;
constexpr std::int64_t WadListAt = 36;
constexpr std::size_t LongestWadList = 64 * 1024;
constexpr std::uint32_t Dsda025 = 1;
// Later releases count their save versions up from 2 (0.29 writes 6); a
// number far above that is no DSDA-Doom save.
constexpr std::uint32_t NewestKnownSaveVersion = 6;
constexpr std::uint32_t LastSaveVersion = 99;
constexpr std::uint8_t Mbf21 = 21;
constexpr std::uint8_t EndMarker = 0xe6;

// The WAD list holds full paths: it begins with a printable character.
bool WadListFollows(SaveFile& file) {
    auto first = ReadU8(file, WadListAt);
    return first && *first >= 0x20 && *first < 0x7f;
}

int BidDsda025(SaveFile& file) {
    return ReadU32(file, SaveVersionAt) == Dsda025 && WadListFollows(file) ? ExactBid : 0;
}

int BidDsdaOther(SaveFile& file) {
    auto version = ReadU32(file, SaveVersionAt);
    return version && *version > Dsda025 && *version <= NewestKnownSaveVersion &&
                   WadListFollows(file)
               ? FamilyBid
               : 0;
}

int BidDsdaNewer(SaveFile& file) {
    auto version = ReadU32(file, SaveVersionAt);
    return version && *version > NewestKnownSaveVersion && *version <= LastSaveVersion &&
                   WadListFollows(file)
               ? FamilyBid
               : 0;
}

std::optional<Anchors> DsdaAnchors(SaveFile& file) {
    auto wadsEnd = FindZero(file, WadListAt, LongestWadList);
    if (!wadsEnd) return std::nullopt;
    std::int64_t afterWads = *wadsEnd + 1;
    auto complevel = ReadU8(file, afterWads);
    if (!complevel) return std::nullopt;
    // The complevel, skill, episode, map, 32 presence bytes, the music
    // number, the game options (fewer at MBF21), then three level times.
    std::int64_t options = *complevel == Mbf21 ? 46 : 64;
    return Anchors{.afterWads = afterWads, .recordsStart = afterWads + 37 + options + 12};
}

std::optional<std::int64_t> LastByteMarker(SaveFile& file, std::int64_t size) {
    if (ReadU8(file, size - 1) != EndMarker) return std::nullopt;
    return size - 1;
}

// mobj_t as the x86-64 build copies it: the class byte with no padding,
// pointers of eight bytes.
constexpr BodyRule DsdaBody{.mobjClass = 0,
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
                            .sectorRecord = 30,
                            .fixedHeights = true,
                            .endMarker = LastByteMarker};

// Raw x86-64 copies in one list with the map objects, no padding; measured
// on Freedoom's maps and on copies given each special. Classes 8, 13 and
// 15-24 are the port's, but no DOOM map has made them; friction is a
// thinker at complevel 9 only.
// clang-format off
constexpr ThinkerClass DsdaSpecials[] = {
    {.id = 1,  .name = "ceiling",      .padded = false, .size = 136},
    {.id = 2,  .name = "door",         .padded = false, .size = 104},
    {.id = 3,  .name = "floor",        .padded = false, .size = 128},
    {.id = 4,  .name = "plat",         .padded = false, .size = 104},
    {.id = 5,  .name = "light flash",  .padded = false, .size = 80},
    {.id = 6,  .name = "strobe",       .padded = false, .size = 80},
    {.id = 7,  .name = "glow",         .padded = false, .size = 72},
    {.id = 9,  .name = "elevator",     .padded = false, .size = 80},
    {.id = 10, .name = "scroller",     .padded = false, .size = 88},
    {.id = 11, .name = "pusher",       .padded = false, .size = 96},
    {.id = 12, .name = "fire flicker", .padded = false, .size = 72},
    {.id = 14, .name = "friction",     .padded = false, .size = 64},
};
// clang-format on

constexpr ThinkerFormat DsdaThinkers{
    .mobjSize = 384,
    .functionAt = 16,
    .endOfList = 25,
    .specialsApart = false,
    .soundTargetSize = 0,
    .endOfSpecials = 25,
    .specials = DsdaSpecials,
    .unknownThinker = {"P_TrueUnarchiveSpecials: Unknown tc ", " in extraction"},
    .unknownSpecial = {"P_TrueUnarchiveSpecials: Unknown tc ", " in extraction"},
    .unmeasuredBelow = 25};

// After the list the loader reads the sound targets, the thinkers' friend
// and enemy lists, the blockmap's links, the random number and automap
// state and its own counters, then wants the end marker ("Bad savegame"
// otherwise), and reads nothing after it. Those are not walked here: the
// marker is the last 0xe6 after the list, which is the file's last byte in
// every save DSDA-Doom writes.
void DsdaEnds(std::span<const std::uint8_t> file, std::int64_t listEnd, Findings& out) {
    auto size = static_cast<std::int64_t>(file.size());
    std::int64_t marker = size - 1;
    while (marker > listEnd && file[static_cast<std::size_t>(marker)] != EndMarker) --marker;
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

// Each sector and line as the x86-64 build copies their fields; the boss
// brain and more before the first class byte. Measured on Freedoom's maps.
constexpr CheckRules DsdaCheck{
    .coverage = "header, records, world, thinkers, specials, end marker, bodies",
    .world = {.padded = false, .sector = 30, .line = 14, .side = 14, .beforeThinkers = 12},
    .ends = DsdaEnds};

// clang-format off
constexpr Field DsdaHeader[] = {
    {.id = F::Description,    .scope = Scope::Header,    .offset = 0,  .width = 24, .kind = FieldKind::Text},
    {.id = F::Version,        .scope = Scope::Header,    .offset = 24, .width = 4,  .kind = FieldKind::Number},
    {.id = F::Skill,          .scope = Scope::AfterWads, .offset = 1,  .width = 1,  .kind = FieldKind::Number},
    {.id = F::Episode,        .scope = Scope::AfterWads, .offset = 2,  .width = 1,  .kind = FieldKind::Number},
    {.id = F::Map,            .scope = Scope::AfterWads, .offset = 3,  .width = 1,  .kind = FieldKind::Number},
    {.id = F::Player1Present, .scope = Scope::AfterWads, .offset = 4,  .width = 1,  .kind = FieldKind::Flag},
    {.id = F::Player2Present, .scope = Scope::AfterWads, .offset = 5,  .width = 1,  .kind = FieldKind::Flag},
    {.id = F::Player3Present, .scope = Scope::AfterWads, .offset = 6,  .width = 1,  .kind = FieldKind::Flag},
    {.id = F::Player4Present, .scope = Scope::AfterWads, .offset = 7,  .width = 1,  .kind = FieldKind::Flag},
};
// clang-format on

// player_t of 0.25 as the x86-64 build copies it (a larger ticcmd first,
// four armour slots, twelve powers, eleven cards).
constexpr auto DsdaRecord = PortRecord({.health = 40,
                                        .armor = 44,
                                        .armorType = 60,
                                        .powers = 64,
                                        .cards = 112,
                                        .readyWeapon = 192,
                                        .weapons = 200,
                                        .ammo = 236,
                                        .maxAmmo = 260,
                                        .cheats = 292});

}  // namespace

const Layout Dsda025Layout{
    .name = "DSDA-Doom 0.25",
    .bid = BidDsda025,
    .anchors = DsdaAnchors,
    .playerStride = 792,
    .recordsOfPresentPlayersOnly = true,
    .namedEpisodes = 4,
    .body = &DsdaBody,
    .readOnlyBecause = nullptr,
    .unfit = RecordsUnfit,
    .headerFields = DsdaHeader,
    .playerFields = DsdaRecord,
    .wadListAt = WadListAt,
    .thinkers = &DsdaThinkers,
    .check = &DsdaCheck,
};

const Layout DsdaOtherLayout{
    .name = "DSDA-Doom",
    .bid = BidDsdaOther,
    .anchors = DsdaAnchors,
    .playerStride = 792,
    .recordsOfPresentPlayersOnly = true,
    .namedEpisodes = 4,
    .body = nullptr,
    .readOnlyBecause =
        "DSDA-Doom save of a later release: its records are not known, shown read-only.",
    .unfit = nullptr,
    .headerFields = DsdaHeader,
    .playerFields = {},
    .wadListAt = WadListAt,
};

// Every release so far keeps the description, the version, the WAD list and
// the game's context (skill, episode, map, the players in the game) in
// their places; the records after them are raw structures that change.
const Layout DsdaNewerLayout{
    .name = "DSDA-Doom",
    .bid = BidDsdaNewer,
    .anchors = DsdaAnchors,
    .playerStride = 792,
    .recordsOfPresentPlayersOnly = true,
    .namedEpisodes = 4,
    .body = nullptr,
    .readOnlyBecause = nullptr,
    .unfit = nullptr,
    .headerFields = DsdaHeader,
    .playerFields = {},
    .wadListAt = WadListAt,
    .newerOf = "DSDA-Doom",
};

}  // namespace talviron
