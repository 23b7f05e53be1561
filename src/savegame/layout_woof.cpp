#include <cstring>
#include <string>
#include <string_view>

#include "savegame/file_reads.hpp"
#include "savegame/little_endian.hpp"
#include "savegame/port_record.hpp"
#include "savegame/record_check.hpp"

namespace talviron {
namespace {

using F = FieldId;

constexpr std::string_view WoofVersion = "Woof 6.0.0";
constexpr std::int64_t ComplevelAt = 40;
constexpr std::int64_t WadListAt = 53;
constexpr std::size_t LongestWadList = 64 * 1024;
constexpr std::uint8_t Mbf21 = 221;
constexpr std::uint8_t EndMarker = 0xe6;
// After the end marker: total level times (4), the MUSINFO lump name (8),
// extra kills (4), then the snapshot's name and its 320x200 image.
constexpr std::string_view SnapshotName{"WOOF_SNAPSHOT\0", 14};
constexpr std::int64_t SnapshotBytes = 320 * 200;
constexpr std::int64_t AfterMarker = 4 + 8 + 4;

int BidWoof(SaveFile& file) {
    std::string text = ReadString(file, 24, 16);
    return std::string_view(text).substr(0, text.find('\0')) == WoofVersion ? ExactBid : 0;
}

std::optional<Anchors> WoofAnchors(SaveFile& file) {
    auto wadsEnd = FindZero(file, WadListAt, LongestWadList);
    auto complevel = ReadU8(file, ComplevelAt);
    if (!wadsEnd || !complevel) return std::nullopt;
    std::int64_t afterWads = *wadsEnd + 1;
    // Then 32 presence bytes, the music number, the game options (fewer at
    // MBF21), the level time and a byte, padded to four.
    std::int64_t options = *complevel >= Mbf21 ? 46 : 64;
    std::int64_t end = afterWads + 32 + 1 + options + 4 + 1;
    return Anchors{.afterWads = afterWads,
                   .recordsStart = (end + 3) & ~std::int64_t{3},
                   .afterOptions = afterWads + 32 + 1 + options};
}

std::optional<std::int64_t> WoofMarker(SaveFile& file, std::int64_t size) {
    std::int64_t snapshot = size - SnapshotBytes - static_cast<std::int64_t>(SnapshotName.size());
    std::int64_t marker = size - 1;
    if (snapshot > 0 && ReadString(file, snapshot, SnapshotName.size()) == SnapshotName) {
        marker = snapshot - AfterMarker - 1;
    }
    if (ReadU8(file, marker) != EndMarker) return std::nullopt;
    return marker;
}

constexpr BodyRule WoofBody{.mobjClass = 1,
                            .padded = true,
                            .x = 24,
                            .y = 28,
                            .z = 32,
                            .angle = 44,
                            .radius = 80,
                            .type = 104,
                            .health = 132,
                            .player = 156,
                            .momentum = 88,
                            .floorz = 68,
                            .ceilingz = 72,
                            .sectorRecord = 18,
                            .fixedHeights = true,
                            .lineRecord = 6,
                            .sideRecord = 14,
                            // The boss brain's state, before the thinkers.
                            .afterWorld = 8,
                            .endMarker = WoofMarker};

// Each field written as four bytes, pointers too; measured on Freedoom's
// maps and on copies given each special. The scrollers' and pushers' class
// bytes, as in the ports Woof! comes from, have no padding. A ceiling's
// class byte has only been seen where padding adds nothing: padded, as the
// other specials of the original game. Friction is a thinker at the Boom
// complevel only, with a class byte above the end of specials.
// clang-format off
constexpr ThinkerClass WoofSpecials[] = {
    {.id = 0,  .name = "ceiling",      .padded = true,  .size = 80},
    {.id = 1,  .name = "door",         .padded = true,  .size = 60},
    {.id = 2,  .name = "floor",        .padded = true,  .size = 60},
    {.id = 3,  .name = "plat",         .padded = true,  .size = 72},
    {.id = 4,  .name = "light flash",  .padded = true,  .size = 48},
    {.id = 5,  .name = "strobe",       .padded = true,  .size = 48},
    {.id = 6,  .name = "glow",         .padded = true,  .size = 40},
    {.id = 7,  .name = "elevator",     .padded = true,  .size = 48},
    {.id = 8,  .name = "scroller",     .padded = false, .size = 60},
    {.id = 9,  .name = "pusher",       .padded = false, .size = 60},
    {.id = 10, .name = "fire flicker", .padded = true,  .size = 40},
    {.id = 12, .name = "friction",     .padded = true,  .size = 36},
};
// clang-format on

// After the specials the loader reads the random number generator's state
// (256 bytes), the automap's (four values and the number of marks, then
// each mark's x and y), and wants the end marker right after them ("Bad
// savegame" otherwise). What follows the marker it reads only as far as
// the file goes, and the snapshot only for its load menu: a file cut there
// loads.
constexpr std::int64_t RngBytes = 256;
constexpr std::int64_t AutomapBytes = 5 * 4;
constexpr std::int64_t MarkBytes = 8;

std::int32_t I32(std::span<const std::uint8_t> b, std::int64_t at) {
    return LittleI32(b, static_cast<std::size_t>(at));
}

void WoofEnds(std::span<const std::uint8_t> file, std::int64_t listEnd, Findings& out) {
    auto size = static_cast<std::int64_t>(file.size());
    std::int64_t automap = listEnd + 1 + RngBytes;
    if (automap + AutomapBytes > size) {
        out.Add(listEnd + 1, FindingKind::PastEnd,
                "the random number and automap state after the specials (from " +
                    std::to_string(listEnd + 1) + ") run past the end of the file (" +
                    std::to_string(size) + " bytes)");
        return;
    }
    std::int64_t marks = I32(file, automap + 16);
    std::int64_t marker = automap + AutomapBytes + MarkBytes * marks;
    if (marks < 0 || marker >= size) {
        out.Add(automap + 16, FindingKind::PastEnd,
                "the automap's " + std::to_string(marks) + " marks (at " +
                    std::to_string(automap + 16) + ") run past the end of the file (" +
                    std::to_string(size) + " bytes)");
        return;
    }
    if (std::uint8_t got = file[static_cast<std::size_t>(marker)]; got != EndMarker) {
        out.Add(marker, FindingKind::EndMarker,
                "no end marker: the byte after the automap's state is " + std::to_string(got) +
                    " at " + std::to_string(marker) +
                    ", not 0xe6 (the game stops: \"Bad savegame\")");
        return;
    }
    std::int64_t name = marker + 1 + AfterMarker;
    std::int64_t snapshotEnd =
        name + static_cast<std::int64_t>(SnapshotName.size()) + SnapshotBytes;
    if (size < snapshotEnd) {
        out.Add(size, FindingKind::CutShort,
                "the file ends " + std::to_string(size - marker - 1) +
                    " bytes after the end marker at " + std::to_string(marker) +
                    ", before Woof!'s level times and snapshot end (at " +
                    std::to_string(snapshotEnd) +
                    "): Woof! loads it, but its load menu shows no snapshot");
        return;
    }
    if (std::memcmp(file.data() + name, SnapshotName.data(), SnapshotName.size()) != 0) {
        out.Add(name, FindingKind::LeftOver,
                "the bytes after the end marker at " + std::to_string(marker) +
                    " are not Woof!'s snapshot (no \"WOOF_SNAPSHOT\" at " + std::to_string(name) +
                    "): Woof! loads the game, but its load menu shows no snapshot");
        return;
    }
    if (snapshotEnd < size) {
        out.Add(snapshotEnd, FindingKind::LeftOver,
                std::to_string(size - snapshotEnd) + " bytes after Woof!'s snapshot, from " +
                    std::to_string(snapshotEnd) +
                    ", that no known trailer explains (the game does not read them)");
    }
}

// The world's records are written value by value after a pad.
constexpr CheckRules WoofCheck{
    .coverage = "header, records, world, thinkers, specials, end marker, trailer, bodies",
    .worldPadded = true,
    .ends = WoofEnds};

constexpr ThinkerFormat WoofThinkers{
    .mobjSize = 224,
    .functionAt = 8,
    .endOfList = 0,
    .specialsApart = true,
    .soundTargetSize = 4,
    .endOfSpecials = 11,
    .specials = WoofSpecials,
    .unknownThinker = {"Unknown tclass ", " in savegame"},
    .unknownSpecial = {"P_UnarchiveSpecials:Unknown tclass ", " in savegame"},
    .unmeasuredBelow = 0};

// clang-format off
constexpr Field WoofHeader[] = {
    {.id = F::Description,    .scope = Scope::Header,    .offset = 0,  .width = 24, .kind = FieldKind::Text},
    {.id = F::Version,        .scope = Scope::Header,    .offset = 24, .width = 16, .kind = FieldKind::Text},
    {.id = F::Skill,          .scope = Scope::Header,    .offset = 42, .width = 1,  .kind = FieldKind::Number},
    {.id = F::Episode,        .scope = Scope::Header,    .offset = 43, .width = 1,  .kind = FieldKind::Number},
    {.id = F::Map,            .scope = Scope::Header,    .offset = 44, .width = 1,  .kind = FieldKind::Number},
    {.id = F::Player1Present, .scope = Scope::AfterWads, .offset = 0,  .width = 1,  .kind = FieldKind::Flag},
    {.id = F::Player2Present, .scope = Scope::AfterWads, .offset = 1,  .width = 1,  .kind = FieldKind::Flag},
    {.id = F::Player3Present, .scope = Scope::AfterWads, .offset = 2,  .width = 1,  .kind = FieldKind::Flag},
    {.id = F::Player4Present, .scope = Scope::AfterWads, .offset = 3,  .width = 1,  .kind = FieldKind::Flag},
    {.id = F::LevelTime,      .scope = Scope::AfterOptions, .offset = 0, .width = 4, .kind = FieldKind::Number},
};
// clang-format on

// Woof! writes its record field by field, the same on every machine.
constexpr auto WoofRecord = PortRecord({.playerState = 4,
                                        .health = 40,
                                        .armor = 44,
                                        .armorType = 48,
                                        .powers = 52,
                                        .cards = 76,
                                        .backpack = 100,
                                        .readyWeapon = 120,
                                        .weapons = 128,
                                        .ammo = 164,
                                        .maxAmmo = 180,
                                        .cheats = 204});

}  // namespace

const Layout WoofLayout{
    .name = "Woof!",
    .bid = BidWoof,
    .anchors = WoofAnchors,
    .playerStride = 308,
    .recordsOfPresentPlayersOnly = true,
    .namedEpisodes = 4,
    .body = &WoofBody,
    .readOnlyBecause = nullptr,
    .unfit = RecordsUnfit,
    .headerFields = WoofHeader,
    .playerFields = WoofRecord,
    .wadListAt = WadListAt,
    .thinkers = &WoofThinkers,
    .check = &WoofCheck,
    .boomMaps = true,
};

}  // namespace talviron
