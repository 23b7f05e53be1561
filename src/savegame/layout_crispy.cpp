#include <algorithm>
#include <array>
#include <span>
#include <string_view>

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
    // Back from the end a block at a time, each with the start of the block
    // after it: the trailer is a few lines, so a save's is in its last block.
    constexpr std::int64_t Block = 4096;
    constexpr auto Prefix = static_cast<std::int64_t>(TrailerStart.size());
    std::array<std::uint8_t, Block + Prefix> bytes{};
    const std::int64_t floor = std::max<std::int64_t>(0, size - TrailerSearch);
    for (std::int64_t end = size; end > floor;) {
        std::int64_t from = std::max(floor, (end - 1) / Block * Block);
        std::span<std::uint8_t> piece(
            bytes.data(), static_cast<std::size_t>(std::min(size, end + Prefix) - from));
        std::size_t got = 0;
        if (!file.Read(from, piece, &got) || got != piece.size()) return std::nullopt;
        for (auto i = static_cast<std::size_t>(end - from); i-- > 0;) {
            if (piece[i] != VanillaEndMarker) continue;
            std::string_view after(reinterpret_cast<const char*>(piece.data()) + i + 1,
                                   piece.size() - i - 1);
            if (after.starts_with(TrailerStart)) return from + static_cast<std::int64_t>(i);
        }
        end = from;
    }
    return std::nullopt;
}

// Detection, the body search and the WAD's name all ask.
std::optional<std::int64_t> CrispyMarker(SaveFile& file, std::int64_t size) {
    static Remembered<std::int64_t, std::optional<std::int64_t>> found;
    return found.Get(file, size, [&] { return SearchCrispyMarker(file, size); });
}

// The thinkers end where DOOM 1.9's loader finds their marker, which Crispy
// reads too before its trailer: bytes between the two (or after the
// trailer) are not the game's. Where the walk cannot follow them, the
// trailer's marker.
std::optional<std::int64_t> CrispyThinkersMarker(SaveFile& file, std::int64_t size) {
    auto walked = VanillaWalkedMarker(file, size, CrispyLayout);
    return walked ? walked : CrispyMarker(file, size);
}

constexpr BodyRule CrispyBody = VanillaBody(CrispyThinkersMarker);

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
void CrispyEnds(SaveBytes& file, std::int64_t listEnd, Findings& out) {
    auto marker = VanillaMarker(file, listEnd, out);
    if (!marker) return;
    const std::int64_t size = file.Size();
    std::int64_t after = *marker + 1;
    if (after == size) {
        out.Add(after, FindingKind::LeftOver, "no Crispy Doom trailer after the end marker");
        return;
    }
    if (file.Text(after, TrailerStart.size()) == TrailerStart) {
        // Read on up to the first byte that is not text, noting where the
        // last line began.
        std::int64_t bad = size;
        std::int64_t lastLine = after;
        for (std::int64_t p = after; p < size; ++p) {
            std::uint8_t c = file.U8(p);
            if (c == '\n') {
                lastLine = p + 1;
            } else if (c < 0x20 || c >= 0x7f) {
                bad = p;
                break;
            }
        }
        if (bad == size && file.U8(size - 1) == '\n') return;
        // Text to the end without an ended last line: from that line on.
        std::int64_t at = bad != size ? bad : lastLine;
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

// Crispy's bar draws the shotgun's number by the shotgun's owned value or'd
// with the super shotgun's.
constexpr NamedWeapon Arms[] = {
    {FieldId::Pistol, "pistol"},
    {FieldId::Shotgun, "shotgun"},
    {FieldId::SuperShotgun, "super shotgun"},
    {FieldId::Chaingun, "chaingun"},
    {FieldId::RocketLauncher, "rocket launcher"},
    {FieldId::PlasmaGun, "plasma gun"},
    {FieldId::Bfg9000, "BFG 9000"},
};

// Crispy Doom's tables are fixed: 4000 states (a DEHACKED lump fills those
// past the original game's), 250 types, 245 sprites, and at most 29 frames to a
// sprite.
constexpr CheckRules CrispyCheck{
    .coverage = "header, records, world, thinkers, specials, end marker, trailer, bodies",
    .worldPadded = false,
    .ends = CrispyEnds,
    .tables = {.states = {.entries = 4000},
               .types = {.entries = 250},
               .sprites = {.entries = 245},
               .frames = {.entries = 29},
               .players = {.entries = 4}},
    .recordIndices = VanillaRecordIndices,
    .ownedDrawnBy = Arms};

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
    .fits = nullptr,
    .headerFields = VanillaHeaderFields(),
    .playerFields = Doom19PlayerFields(),
    .mapWad = CrispyWadName,
    .thinkers = &VanillaThinkers,
    .check = &CrispyCheck,
};
