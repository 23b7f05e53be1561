#include <algorithm>
#include <string>

#include "savegame/dsda_parts.hpp"
#include "savegame/file_reads.hpp"
#include "savegame/game_limits.hpp"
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

// What every DSDA-Doom release writes after the save version and the
// checksum: the WAD list (each loaded WAD's path and a line feed, then a
// zero byte), the complevel, a skill of the five, the episode, the map and
// 32 presence bytes of 0 or 1. Text files and other binary files that hold
// a small number at byte 24 do not.
bool WadListFollows(SaveFile& file) {
    auto end = FindZero(file, WadListAt, LongestWadList);
    if (!end || *end == WadListAt) return false;
    std::string list = ReadString(file, WadListAt, static_cast<std::size_t>(*end - WadListAt));
    if (list.size() != static_cast<std::size_t>(*end - WadListAt) || list.back() != '\n') {
        return false;
    }
    for (char c : list) {
        auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\n') || byte == 0x7f) return false;
    }
    constexpr std::size_t Presence = 32;
    std::string context = ReadString(file, *end + 1, 4 + Presence);
    if (context.size() != 4 + Presence || static_cast<unsigned char>(context[1]) > 4) return false;
    return std::all_of(context.begin() + 4, context.end(), [](char b) { return b == 0 || b == 1; });
}

int BidDsda025(SaveFile& file) {
    return ReadU32(file, SaveVersionAt) == Dsda025 && WadListFollows(file) ? ExactBid : 0;
}

// Save versions 2 to 4: the releases between 0.25 and 0.27.
constexpr std::uint32_t Dsda027 = 5;

int BidDsdaOther(SaveFile& file) {
    auto version = ReadU32(file, SaveVersionAt);
    return version && *version > Dsda025 && *version < Dsda027 && WadListFollows(file) ? FamilyBid
                                                                                       : 0;
}

// Save version 5 whose records prove neither 0.27's layout nor 0.28's.
int BidDsda5Unproven(SaveFile& file) {
    return ReadU32(file, SaveVersionAt) == Dsda027 && WadListFollows(file) ? FamilyBid : 0;
}

// Never: detection comes here only when neither release's layout took the file.
Result<void> Dsda5Fits(SaveFile& file, const Layout&, const Anchors&) {
    Dsda5Verdict verdict = TellDsda5Apart(file);
    if (verdict.why != nullptr) return Failure{verdict.why};
    return Failure{
        "the records read as one release's, but that release's layout did not take the file"};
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
    return Anchors{.afterWads = afterWads,
                   .recordsStart = afterWads + 37 + options + 12,
                   .afterOptions = afterWads + 37 + options};
}

// After the automap 0.25 reads 8 bytes of its own.
constexpr int AfterAutomap = 8;

std::optional<std::int64_t> Marker(SaveFile& file, std::int64_t size) {
    return DsdaMarkerAfter(file, size, AfterAutomap);
}

void DsdaEnds(SaveBytes& file, std::int64_t listEnd, Findings& out) {
    DsdaMarkerEnds(file, listEnd, AfterAutomap, out);
}

// Measured on Freedoom 2's MAP01 and MAP07 (the two worlds give the two
// sizes and what follows).
constexpr BodyRule DsdaBody =
    DsdaMobjBody({.sector = 30, .line = 14, .side = 14, .after = 12}, Marker);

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

// After the list 0.25 reads what the later releases read (the Debian
// build's saves land on the marker by it, and it has the same words); its
// map objects keep their index at 304, and its 8 bytes after the automap
// are not checked.
void DsdaTail(SaveBytes& file, std::int64_t listEnd, const MapTail& map, Findings& out) {
    WalkDsdaTail(file, listEnd, map,
                 {.mobjIndexAt = 304,
                  .afterAutomap = AfterAutomap,
                  .afterAutomapWhat = "the port's counters"},
                 out);
}

constexpr CheckRules DsdaCheck{.coverage = DsdaCoverage,
                               .worldPadded = false,
                               .ends = DsdaEnds,
                               .tail = DsdaTail,
                               .ownedDrawnBy = StatusBarArms};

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
    {.id = F::LevelTime,      .scope = Scope::AfterOptions, .offset = 0,  .width = 4,  .kind = FieldKind::Number},
};
// clang-format on

// player_t of 0.25 as the x86-64 build copies it (a larger ticcmd first,
// four armour slots, twelve powers, eleven cards).
constexpr auto DsdaRecord = PortRecord({.playerState = 8,
                                        .health = 40,
                                        .armor = 44,
                                        .armorType = 60,
                                        .powers = 64,
                                        .cards = 112,
                                        .backpack = 156,
                                        .readyWeapon = 192,
                                        .weapons = 200,
                                        .ammo = 236,
                                        .maxAmmo = 260,
                                        .cheats = 292});

}  // namespace
}  // namespace talviron

// Declared by its line in layouts.def: one without a line does not compile.
const talviron::Layout talviron::Dsda025Layout{
    .name = "DSDA-Doom 0.25",
    .bid = BidDsda025,
    .anchors = DsdaAnchors,
    .playerStride = 792,
    .recordsOfPresentPlayersOnly = true,
    .namedEpisodes = 4,
    .body = &DsdaBody,
    .readOnlyBecause = nullptr,
    .fits = RecordsFit,
    .headerFields = DsdaHeader,
    .playerFields = DsdaRecord,
    .wadListAt = WadListAt,
    .thinkers = &DsdaThinkers,
    .check = &DsdaCheck,
    .boomMaps = true,
};

const talviron::Layout talviron::DsdaOtherLayout{
    .name = "DSDA-Doom",
    .bid = BidDsdaOther,
    .anchors = DsdaAnchors,
    .playerStride = 792,
    .recordsOfPresentPlayersOnly = true,
    .namedEpisodes = 4,
    .body = nullptr,
    .readOnlyBecause =
        "DSDA-Doom save of a release between 0.25 and 0.27 (save version 2 to 4): its records "
        "are not known, shown read-only.",
    .fits = nullptr,
    .headerFields = DsdaHeader,
    .playerFields = {},
    .wadListAt = WadListAt,
    .boomMaps = true,
};

// Version 5 whose writer its records do not prove: the header only.
const talviron::Layout talviron::Dsda5UnprovenLayout{
    .name = "DSDA-Doom save version 5",
    .bid = BidDsda5Unproven,
    .anchors = DsdaContextAnchors,
    .playerStride = 792,
    .recordsOfPresentPlayersOnly = true,
    .namedEpisodes = 4,
    .body = nullptr,
    .readOnlyBecause = nullptr,
    .fits = Dsda5Fits,
    .headerFields = DsdaHeader,
    .playerFields = {},
    .wadListAt = WadListAt,
    .boomMaps = true,
};

// Every release so far keeps the description, the version, the WAD list and
// the game's context (skill, episode, map, the players in the game) in
// their places; the records after them are raw structures that change.
const talviron::Layout talviron::DsdaNewerLayout{
    .name = "DSDA-Doom",
    .bid = BidDsdaNewer,
    .anchors = DsdaAnchors,
    .playerStride = 792,
    .recordsOfPresentPlayersOnly = true,
    .namedEpisodes = 4,
    .body = nullptr,
    .readOnlyBecause = nullptr,
    .fits = nullptr,
    .headerFields = DsdaHeader,
    .playerFields = {},
    .wadListAt = WadListAt,
    .newerOf = "DSDA-Doom",
    .boomMaps = true,
};
