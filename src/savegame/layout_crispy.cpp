#include <algorithm>
#include <string_view>
#include <vector>

#include "savegame/file_reads.hpp"
#include "savegame/remembered.hpp"
#include "savegame/vanilla_body.hpp"

namespace talviron {
namespace {

constexpr std::string_view TrailerStart = "crispy-doom ";
// The trailer is a few lines of text; the marker is looked for this far back.
constexpr std::int64_t TrailerSearch = 64 * 1024;

// As Crispy finds its trailer: the last end marker followed by a line that
// starts "crispy-doom ".
std::optional<std::int64_t> SearchCrispyMarker(SaveFile& file, std::int64_t size) {
    // The trailer's lines end with a line feed: a file that ends with the
    // end marker itself (every DOOM 1.9 save) has none, and costs one block
    // read at its end rather than the whole search.
    auto last = ReadU8(file, size - 1);
    if (!last || *last == VanillaEndMarker) return std::nullopt;
    std::int64_t from = std::max<std::int64_t>(0, size - TrailerSearch);
    std::vector<std::uint8_t> tail(static_cast<std::size_t>(size - from));
    std::size_t got = 0;
    if (!file.Read(from, tail, &got) || got != tail.size()) return std::nullopt;
    for (std::size_t i = tail.size(); i-- > 0;) {
        if (tail[i] != VanillaEndMarker) continue;
        std::string_view after(reinterpret_cast<const char*>(tail.data()) + i + 1,
                               tail.size() - i - 1);
        if (after.starts_with(TrailerStart)) return from + static_cast<std::int64_t>(i);
    }
    return std::nullopt;
}

// Detection, the body search and the WAD's name all ask.
std::optional<std::int64_t> CrispyMarker(SaveFile& file, std::int64_t size) {
    static Remembered<std::int64_t, std::optional<std::int64_t>> found;
    return found.Get(file, size, [&] { return SearchCrispyMarker(file, size); });
}

constexpr BodyRule CrispyBody = VanillaBody(CrispyMarker);

// A DOOM 1.9 save with Crispy's trailer: more than DOOM 1.9 bids.
int BidCrispy(SaveFile& file) {
    if (!IsDoom19Version(file)) return 0;
    auto size = file.Size();
    return size && CrispyMarker(file, *size) ? ExactBid + 1 : 0;
}

std::optional<Anchors> CrispyAnchors(SaveFile&) {
    return Anchors{.afterWads = 0, .recordsStart = 52};
}

// After DOOM 1.9's marker, lines of text Crispy reads back as keys and
// values; lines it does not know it skips, so other bytes load too. Crispy
// keeps no save buffer limit.
void CrispyEnds(std::span<const std::uint8_t> file, std::int64_t listEnd, Findings& out) {
    auto marker = VanillaMarker(file, listEnd, out);
    if (!marker) return;
    auto size = static_cast<std::int64_t>(file.size());
    std::int64_t after = *marker + 1;
    if (after == size) {
        out.Add(after, FindingKind::LeftOver, "no Crispy Doom trailer after the end marker");
        return;
    }
    std::string_view rest(reinterpret_cast<const char*>(file.data()) + after,
                          static_cast<std::size_t>(size - after));
    if (rest.starts_with(TrailerStart)) {
        auto bad = std::find_if(rest.begin(), rest.end(), [](char c) {
            return c != '\n' &&
                   (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f);
        });
        if (bad == rest.end() && rest.back() == '\n') return;
        // Text to the end without an ended last line: from that line on.
        std::int64_t at = bad != rest.end()
                              ? after + (bad - rest.begin())
                              : after + static_cast<std::int64_t>(rest.rfind('\n') + 1);
        out.Add(at, FindingKind::LeftOver,
                std::to_string(size - at) + " bytes at " + std::to_string(at) +
                    " that are not text of Crispy Doom's trailer (Crispy skips them)");
        return;
    }
    out.Add(after, FindingKind::LeftOver,
            std::to_string(size - after) + " bytes after the end marker at " +
                std::to_string(*marker) + " that no known trailer explains");
}

// The WAD the map comes from, as the trailer names it ("wadfilename").
std::optional<std::string> CrispyWadName(SaveFile& file) {
    auto size = file.Size();
    if (!size) return std::nullopt;
    auto marker = CrispyMarker(file, *size);
    if (!marker) return std::nullopt;
    std::string trailer =
        ReadString(file, *marker + 1, static_cast<std::size_t>(*size - *marker - 1));
    constexpr std::string_view Key = "\nwadfilename ";
    std::size_t at = trailer.find(Key);
    if (at == std::string::npos) return std::nullopt;
    std::size_t start = at + Key.size();
    return trailer.substr(start, trailer.find('\n', start) - start);
}

// Crispy Doom's tables are fixed: 4000 states (a DEHACKED lump fills those
// past the original game's), 250 types and 245 sprites.
constexpr CheckRules CrispyCheck{
    .coverage = "header, records, world, thinkers, specials, end marker, trailer, bodies",
    .worldPadded = false,
    .ends = CrispyEnds,
    .tables = {.states = {.entries = 4000}, .types = {.entries = 250}, .sprites = {.entries = 245}},
    .recordIndices = VanillaRecordIndices};

}  // namespace
}  // namespace talviron

// Declared by its line in layouts.def: one without a line does not compile.
const talviron::Layout talviron::CrispyLayout{
    .name = "Crispy Doom",
    .bid = BidCrispy,
    .anchors = CrispyAnchors,
    .playerStride = VanillaRecordSize,
    .recordsOfPresentPlayersOnly = true,
    .namedEpisodes = 4,
    .body = &CrispyBody,
    .readOnlyBecause = nullptr,
    .unfit = nullptr,
    .headerFields = VanillaHeaderFields(),
    .playerFields = Doom19PlayerFields(),
    .mapWad = CrispyWadName,
    .thinkers = &VanillaThinkers,
    .check = &CrispyCheck,
};
