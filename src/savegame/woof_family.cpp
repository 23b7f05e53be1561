#include "savegame/woof_family.hpp"

#include <string>

#include "savegame/file_reads.hpp"

namespace talviron {
namespace {

constexpr std::int64_t ComplevelAt = 40;
constexpr std::size_t LongestWadList = 64 * 1024;
constexpr std::uint8_t Mbf21 = 221;
constexpr std::uint8_t EndMarker = 0xe6;
// A player visits each map once: far more levels than any game has is no
// count of visited levels.
constexpr std::uint32_t MostVisitedLevels = 4096;

}  // namespace

int BidWoofVersion(SaveFile& file, std::string_view version) {
    std::string text = ReadString(file, 24, 16);
    return std::string_view(text).substr(0, text.find('\0')) == version ? ExactBid : 0;
}

std::optional<Anchors> WoofFamilyAnchors(SaveFile& file, VisitedLevels visited) {
    auto wadsEnd = FindZero(file, WoofWadListAt, LongestWadList);
    auto complevel = ReadU8(file, ComplevelAt);
    if (!wadsEnd || !complevel) return std::nullopt;
    std::int64_t afterWads = *wadsEnd + 1;
    // Then 32 presence bytes, the music number, the game options (fewer at
    // MBF21), the level time and a byte, padded to four.
    std::int64_t options = *complevel >= Mbf21 ? 46 : 64;
    std::int64_t end = afterWads + 32 + 1 + options + 4 + 1;
    Anchors anchors{.afterWads = afterWads,
                    .recordsStart = (end + 3) & ~std::int64_t{3},
                    .afterOptions = afterWads + 32 + 1 + options};
    if (visited.countAt == 0) return anchors;
    // Each record's size follows from its count, so the records are
    // followed one by one, as the game reads them.
    std::int64_t at = anchors.recordsStart;
    int slot = 0;
    for (int p = 0; p < MaxPlayers; ++p) {
        auto present = ReadU8(file, afterWads + p);
        if (!present) return std::nullopt;
        if (*present == 0) continue;
        auto count = ReadU32(file, at + visited.countAt);
        if (!count || *count > MostVisitedLevels) return std::nullopt;
        std::int64_t extra = 8 * std::int64_t{*count};
        anchors.recordExtra[static_cast<std::size_t>(slot++)] = extra;
        at += visited.stride + extra;
    }
    return anchors;
}

std::optional<std::int64_t> SnapshotMarker(SaveFile& file, std::int64_t size,
                                           const SnapshotTrailer& trailer) {
    const auto name = static_cast<std::int64_t>(trailer.name.size());
    std::int64_t snapshot = size - trailer.imageBytes - name;
    if (snapshot > trailer.afterMarker &&
        ReadString(file, snapshot, trailer.name.size()) == trailer.name) {
        std::int64_t marker = snapshot - trailer.afterMarker - 1;
        if (ReadU8(file, marker) == EndMarker) return marker;
        return std::nullopt;
    }
    for (std::int64_t marker : {size - trailer.afterMarker - 1, size - 1}) {
        if (marker >= 0 && ReadU8(file, marker) == EndMarker) return marker;
    }
    return std::nullopt;
}

}  // namespace talviron
