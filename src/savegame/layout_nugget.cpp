#include "savegame/record_check.hpp"
#include "savegame/woof_family.hpp"

namespace talviron {
namespace {

// Nugget Doom 5.x: "Nugget 4.6.0", Woof!'s header. Its weapon sprites keep
// five more values each (two of them in the record), its records the jump
// and crouch state and the last weapon after the visited levels (count at
// 364): 380 bytes and 8 per level. Its map objects add alternative sprites
// and a translucency byte (245 bytes). After the end marker 156 bytes of its
// own (level times, MUSINFO, kill requirement, milestones, custom skill,
// the initial loadout), then its snapshot; its periodic autosaves have none.
constexpr SnapshotTrailer Trailer{.afterMarker = 156,
                                  .name = {"NUGGETDOOM_SNAPSHOT\0", 20},
                                  .imageBytes = 320 * 200,
                                  .port = "Nugget Doom",
                                  .snapshotOptional = true,
                                  .markBytes = 20};

int Bid(SaveFile& file) {
    return BidWoofVersion(file, "Nugget 4.6.0");
}

// A player's record: 380 bytes, besides the levels it lists.
constexpr int RecordStride = 380;

std::optional<Anchors> FindAnchors(SaveFile& file) {
    return WoofFamilyAnchors(file, {.countAt = 364, .stride = RecordStride});
}

std::optional<std::int64_t> Marker(SaveFile& file, std::int64_t size) {
    return SnapshotMarker(file, size, Trailer);
}

void Ends(SaveBytes& file, std::int64_t listEnd, Findings& out) {
    SnapshotEnds(file, listEnd, out, Trailer);
}

constexpr BodyRule Body = WoofFamilyBody(Marker);
// Its status bar, Woof! 15's, tests the weapons' owned values as flags.
constexpr CheckRules Check{.coverage = WoofFamilyCoverage,
                           .worldPadded = true,
                           .ends = Ends,
                           .tables = WoofFamilyTables,
                           .recordIndices = NuggetRecordIndices};
constexpr ThinkerFormat Thinkers = WoofFamilyThinkers(245, WoofButtonSpecials);

}  // namespace
}  // namespace talviron

// Declared by its line in layouts.def: one without a line does not compile.
const talviron::Layout talviron::Nugget46Layout{
    .name = "Nugget Doom 5",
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
