#include "savegame/record_check.hpp"
#include "savegame/woof_family.hpp"

namespace talviron {
namespace {

// Woof! 15.x: "Woof 15.0.0". The record goes on from Woof 13.0.0's with
// the number of levels the player has visited (at 324), each level's
// episode and map (8 bytes), and the last weapon: 332 bytes and 8 per
// level. A switch's button still pressed is saved with the specials.
constexpr SnapshotTrailer Trailer{.afterMarker = 4 + 8 + 4,
                                  .name = {"WOOF_SNAPSHOT\0", 14},
                                  .imageBytes = 320 * 200,
                                  .port = "Woof!",
                                  .snapshotOptional = false,
                                  .markBytes = 16};

int Bid(SaveFile& file) {
    return BidWoofVersion(file, "Woof 15.0.0");
}

// A player's record: 332 bytes, besides the levels it lists.
constexpr int RecordStride = 332;

std::optional<Anchors> FindAnchors(SaveFile& file) {
    return WoofFamilyAnchors(file, {.countAt = 324, .stride = RecordStride});
}

std::optional<std::int64_t> Marker(SaveFile& file, std::int64_t size) {
    return SnapshotMarker(file, size, Trailer);
}

void Ends(SaveBytes& file, std::int64_t listEnd, Findings& out) {
    SnapshotEnds(file, listEnd, out, Trailer);
}

constexpr BodyRule Body = WoofFamilyBody(Marker);
// Its status bar (SBARDEF) tests the weapons' owned values as flags.
constexpr CheckRules Check{.coverage = WoofFamilyCoverage,
                           .worldPadded = true,
                           .ends = Ends,
                           .tables = WoofFamilyTables,
                           .recordIndices = WoofRecordIndices};
constexpr ThinkerFormat Thinkers = WoofFamilyThinkers(224, WoofButtonSpecials);

}  // namespace
}  // namespace talviron

// Declared by its line in layouts.def: one without a line does not compile.
const talviron::Layout talviron::Woof15Layout{
    .name = "Woof! 15",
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
