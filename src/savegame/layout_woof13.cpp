#include "savegame/game_limits.hpp"
#include "savegame/record_check.hpp"
#include "savegame/woof_family.hpp"

namespace talviron {
namespace {

// Woof! 12.x to 14.x: "Woof 13.0.0". The record adds the view's pitch, its
// last value, the slope and a kill count to Woof 6.0.0's; the thinkers and
// what follows the end marker are the same (the extra kills' place now
// holds the maximum kill requirement).
constexpr SnapshotTrailer Trailer{.afterMarker = 4 + 8 + 4,
                                  .name = {"WOOF_SNAPSHOT\0", 14},
                                  .imageBytes = 320 * 200,
                                  .port = "Woof!",
                                  .snapshotOptional = false,
                                  .markBytes = 16};

int Bid(SaveFile& file) {
    return BidWoofVersion(file, "Woof 13.0.0");
}

// A player's record: 324 bytes.
constexpr int RecordStride = 324;

std::optional<Anchors> FindAnchors(SaveFile& file) {
    return WoofFamilyAnchors(file, {.countAt = 0, .stride = RecordStride});
}

std::optional<std::int64_t> Marker(SaveFile& file, std::int64_t size) {
    return SnapshotMarker(file, size, Trailer);
}

void Ends(SaveBytes& file, std::int64_t listEnd, Findings& out) {
    SnapshotEnds(file, listEnd, out, Trailer);
}

constexpr BodyRule Body = WoofFamilyBody(Marker);
// Its status bar draws the weapons' numbers by their owned values.
constexpr CheckRules Check{.coverage = WoofFamilyCoverage,
                           .worldPadded = true,
                           .ends = Ends,
                           .tables = WoofFamilyTables,
                           .recordIndices = WoofRecordIndices,
                           .ownedDrawnBy = StatusBarArms};
constexpr ThinkerFormat Thinkers = WoofFamilyThinkers(224, WoofSpecials);

}  // namespace
}  // namespace talviron

// Declared by its line in layouts.def: one without a line does not compile.
const talviron::Layout talviron::Woof13Layout{
    .name = "Woof! 12-14",
    .bid = Bid,
    .anchors = FindAnchors,
    .playerStride = RecordStride,
    .recordsOfPresentPlayersOnly = true,
    .namedEpisodes = 4,
    .body = &Body,
    .readOnlyBecause = nullptr,
    .fits = RecordsFit,
    .headerFields = WoofFamilyHeader,
    .playerFields = WoofFamilyRecord,
    .wadListAt = WoofWadListAt,
    .thinkers = &Thinkers,
    .check = &Check,
    .boomMaps = true,
};
