#include "savegame/game_limits.hpp"
#include "savegame/record_check.hpp"
#include "savegame/woof_family.hpp"

namespace talviron {
namespace {

// Woof! 6.x to 11.x (Debian's 10.5.1 among them): "Woof 6.0.0". After the
// end marker: total level times (4), the MUSINFO lump name (8), extra kills
// (4), then the snapshot.
constexpr SnapshotTrailer Trailer{.afterMarker = 4 + 8 + 4,
                                  .name = {"WOOF_SNAPSHOT\0", 14},
                                  .imageBytes = 320 * 200,
                                  .port = "Woof!",
                                  .snapshotOptional = false,
                                  .markBytes = 8};

int Bid(SaveFile& file) {
    return BidWoofVersion(file, "Woof 6.0.0");
}

// A player's record: 308 bytes.
constexpr int RecordStride = 308;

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
// Woof! 6 to 11: its own tables are not measured here. Its status bar draws
// the weapons' numbers by their owned values.
constexpr CheckRules Check{.coverage = WoofFamilyCoverage,
                           .worldPadded = true,
                           .ends = Ends,
                           .recordIndices = WoofRecordIndices,
                           .ownedDrawnBy = StatusBarArms};
constexpr ThinkerFormat Thinkers = WoofFamilyThinkers(224, WoofSpecials);

}  // namespace
}  // namespace talviron

// Declared by its line in layouts.def: one without a line does not compile.
const talviron::Layout talviron::WoofLayout{
    .name = "Woof!",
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
