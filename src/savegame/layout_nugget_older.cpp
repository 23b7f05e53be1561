#include "savegame/woof_family.hpp"

namespace talviron {
namespace {

// The save versions before "Nugget 4.6.0" that Nugget Doom 5.1's loader
// reads, their sizes as that loader reads them. No engine here writes one,
// so no edit of them has been seen kept: they are shown, never written.
struct Version {
    const char* text;
    int stride;          // the record, without its visited levels
    int visitedCountAt;  // 0: none listed
    int mobjSize;
    int afterMarker;  // the values between the end marker and the snapshot
};

// Weapon sprites of 40 bytes (three values more than Woof!'s) and the jump
// and crouch state from 2.0.0; the last weapon from 2.1.0; the view's pitch
// and three more values from 2.4.0; the visited levels from 3.3.0; the map
// objects' alternative sprites from 4.0.0; two more values per weapon
// sprite and a translucency byte per map object from 4.5.0. After the end
// marker: level times, MUSINFO and the kill requirement, then the extra
// kills (up to 2.1.0), milestones (from 2.1.0), the custom skill's nine
// values (ten from 3.3.0) and the initial loadout (from 2.4.0).
// clang-format off
constexpr Version Versions[] = {
    {"Nugget 2.0.0", 340, 0,   224, 20},
    {"Nugget 2.1.0", 344, 0,   224, 24},
    {"Nugget 2.4.0", 360, 0,   224, 152},
    {"Nugget 3.2.0", 360, 0,   224, 152},
    {"Nugget 3.3.0", 364, 348, 224, 156},
    {"Nugget 4.0.0", 364, 348, 244, 156},
    {"Nugget 4.5.0", 380, 364, 245, 156},
};
// clang-format on

template <int V>
int Bid(SaveFile& file) {
    return BidWoofVersion(file, Versions[V].text);
}

template <int V>
std::optional<Anchors> FindAnchors(SaveFile& file) {
    return WoofFamilyAnchors(file,
                             {.countAt = Versions[V].visitedCountAt, .stride = Versions[V].stride});
}

template <int V>
constexpr SnapshotTrailer Trailer{.afterMarker = Versions[V].afterMarker,
                                  .name = {"NUGGETDOOM_SNAPSHOT\0", 20},
                                  .imageBytes = 320 * 200,
                                  .port = "Nugget Doom",
                                  .snapshotOptional = true,
                                  .markBytes = 16};

template <int V>
std::optional<std::int64_t> Marker(SaveFile& file, std::int64_t size) {
    return SnapshotMarker(file, size, Trailer<V>);
}

template <int V>
void Ends(SaveBytes& file, std::int64_t listEnd, Findings& out) {
    SnapshotEnds(file, listEnd, out, Trailer<V>);
}

template <int V>
constexpr BodyRule Body = WoofFamilyBody(Marker<V>);

template <int V>
constexpr CheckRules Check{.coverage = WoofFamilyCoverage, .worldPadded = true, .ends = Ends<V>};

template <int V>
constexpr ThinkerFormat Thinkers = WoofFamilyThinkers(Versions[V].mobjSize, WoofButtonSpecials);

template <int V>
constexpr Layout Older(const char* readOnly) {
    return {
        .name = "Nugget Doom before 5",
        .bid = Bid<V>,
        .anchors = FindAnchors<V>,
        .playerStride = Versions[V].stride,
        .recordsOfPresentPlayersOnly = true,
        .namedEpisodes = 4,
        .body = &Body<V>,
        .readOnlyBecause = readOnly,
        .fits = nullptr,
        .headerFields = WoofFamilyHeader,
        .playerFields = WoofFamilyRecord,
        .wadListAt = WoofWadListAt,
        .thinkers = &Thinkers<V>,
        .check = &Check<V>,
        .boomMaps = true,
    };
}

// The reason each is shown read-only.
#define NUGGET_OLDER_BECAUSE(version)                                                    \
    "Nugget Doom save version \"Nugget " version                                         \
    "\" (an earlier release): read as Nugget "                                           \
    "Doom 5.1 reads it; no engine here writes it, so no edit of it has been seen kept: " \
    "read-only."

}  // namespace
}  // namespace talviron

// Declared by its line in layouts.def: one without a line does not compile.
const talviron::Layout talviron::Nugget200Layout = Older<0>(NUGGET_OLDER_BECAUSE("2.0.0"));
const talviron::Layout talviron::Nugget210Layout = Older<1>(NUGGET_OLDER_BECAUSE("2.1.0"));
const talviron::Layout talviron::Nugget240Layout = Older<2>(NUGGET_OLDER_BECAUSE("2.4.0"));
const talviron::Layout talviron::Nugget320Layout = Older<3>(NUGGET_OLDER_BECAUSE("3.2.0"));
const talviron::Layout talviron::Nugget330Layout = Older<4>(NUGGET_OLDER_BECAUSE("3.3.0"));
const talviron::Layout talviron::Nugget400Layout = Older<5>(NUGGET_OLDER_BECAUSE("4.0.0"));
const talviron::Layout talviron::Nugget450Layout = Older<6>(NUGGET_OLDER_BECAUSE("4.5.0"));
