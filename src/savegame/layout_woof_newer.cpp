#include <charconv>
#include <string>
#include <tuple>

#include "savegame/file_reads.hpp"
#include "savegame/woof_family.hpp"

namespace talviron {
namespace {

using Release = std::tuple<int, int, int>;

// "PREFIX X.Y.Z" at 24, as the family writes its version.
std::optional<Release> VersionOf(SaveFile& file, std::string_view prefix) {
    std::string text = ReadString(file, 24, 16);
    std::string_view v = std::string_view(text).substr(0, text.find('\0'));
    if (!v.starts_with(prefix)) return std::nullopt;
    v.remove_prefix(prefix.size());
    int parts[3] = {};
    const char* at = v.data();
    const char* end = v.data() + v.size();
    for (int k = 0; k < 3; ++k) {
        if (k > 0 && (at == end || *at++ != '.')) return std::nullopt;
        auto [next, error] = std::from_chars(at, end, parts[k]);
        if (error != std::errc{}) return std::nullopt;
        at = next;
    }
    if (at != end) return std::nullopt;
    return Release{parts[0], parts[1], parts[2]};
}

// Later than the newest version the program reads, and still the family's
// header (the text, then the complevel; earlier versions have their own).
int BidWoofNewer(SaveFile& file) {
    auto release = VersionOf(file, "Woof ");
    return release && *release > Release{15, 0, 0} ? FamilyBid : 0;
}

int BidNuggetNewer(SaveFile& file) {
    auto release = VersionOf(file, "Nugget ");
    return release && *release > Release{4, 6, 0} ? FamilyBid : 0;
}

std::optional<Anchors> HeaderAnchors(SaveFile& file) {
    return WoofFamilyAnchors(file, {.countAt = 0, .stride = 0});
}

}  // namespace
}  // namespace talviron

// Declared by its line in layouts.def: one without a line does not compile.
// Every version so far keeps the description, the version, the complevel,
// skill, episode and map, the WAD list and the players in the game in their
// places; the records after them grow from version to version.
const talviron::Layout talviron::WoofNewerLayout{
    .name = "Woof!",
    .bid = BidWoofNewer,
    .anchors = HeaderAnchors,
    .playerStride = 0,
    .recordsOfPresentPlayersOnly = true,
    .namedEpisodes = 4,
    .body = nullptr,
    .readOnlyBecause = nullptr,
    .fits = nullptr,
    .headerFields = WoofFamilyHeader,
    .playerFields = {},
    .wadListAt = WoofWadListAt,
    .newerOf = "Woof!",
    .boomMaps = true,
};

const talviron::Layout talviron::NuggetNewerLayout{
    .name = "Nugget Doom",
    .bid = BidNuggetNewer,
    .anchors = HeaderAnchors,
    .playerStride = 0,
    .recordsOfPresentPlayersOnly = true,
    .namedEpisodes = 4,
    .body = nullptr,
    .readOnlyBecause = nullptr,
    .fits = nullptr,
    .headerFields = WoofFamilyHeader,
    .playerFields = {},
    .wadListAt = WoofWadListAt,
    .newerOf = "Nugget Doom",
    .boomMaps = true,
};
