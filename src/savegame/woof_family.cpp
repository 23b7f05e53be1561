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
// After the specials the loader reads the random number generator's state
// (256 bytes), the automap's (four values and the number of marks, then
// the marks), and wants the end marker right after them ("Bad savegame"
// otherwise). What follows the marker it reads only as far as the file
// goes, and the snapshot only for its load menu: a file cut there loads.
constexpr std::int64_t RngBytes = 256;
constexpr std::int64_t AutomapBytes = 5 * 4;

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

void SnapshotEnds(SaveBytes& file, std::int64_t listEnd, Findings& out,
                  const SnapshotTrailer& trailer) {
    const std::string port = trailer.port;
    const std::int64_t size = file.Size();
    std::int64_t automap = listEnd + 1 + RngBytes;
    if (automap + AutomapBytes > size) {
        out.Add(listEnd + 1, FindingKind::PastEnd,
                "the random number and automap state after the specials (from " +
                    std::to_string(listEnd + 1) + ") run past the end of the file (" +
                    std::to_string(size) + " bytes)");
        return;
    }
    std::int64_t marks = file.I32(automap + 16);
    std::int64_t marker = automap + AutomapBytes + trailer.markBytes * marks;
    if (marks < 0 || marker >= size) {
        out.Add(automap + 16, FindingKind::PastEnd,
                "the automap's " + std::to_string(marks) + " marks (at " +
                    std::to_string(automap + 16) + ") run past the end of the file (" +
                    std::to_string(size) + " bytes)");
        return;
    }
    if (std::uint8_t got = file.U8(marker); got != EndMarker) {
        out.Add(marker, FindingKind::EndMarker,
                "no end marker: the byte after the automap's state is " + std::to_string(got) +
                    " at " + std::to_string(marker) +
                    ", not 0xe6 (the game stops: \"Bad savegame\")");
        return;
    }
    std::int64_t name = marker + 1 + trailer.afterMarker;
    const auto nameSize = static_cast<std::int64_t>(trailer.name.size());
    std::int64_t snapshotEnd = name + nameSize + trailer.imageBytes;
    if (size == name && trailer.snapshotOptional) return;
    if (size < snapshotEnd) {
        out.Add(size, FindingKind::CutShort,
                "the file ends " + std::to_string(size - marker - 1) +
                    " bytes after the end marker at " + std::to_string(marker) + ", before " +
                    port + "'s level times and snapshot end (at " + std::to_string(snapshotEnd) +
                    "): " + port + " loads it, but its load menu shows no snapshot");
        return;
    }
    if (file.Text(name, trailer.name.size()) != trailer.name) {
        std::string shown(trailer.name.substr(0, trailer.name.size() - 1));
        out.Add(name, FindingKind::LeftOver,
                "the bytes after the end marker at " + std::to_string(marker) + " are not " + port +
                    "'s snapshot (no \"" + shown + "\" at " + std::to_string(name) + "): " + port +
                    " loads the game, but its load menu shows no snapshot");
        return;
    }
    if (snapshotEnd < size) {
        out.Add(snapshotEnd, FindingKind::LeftOver,
                std::to_string(size - snapshotEnd) + " bytes after " + port + "'s snapshot, from " +
                    std::to_string(snapshotEnd) +
                    ", that no known trailer explains (the game does not read them)");
    }
}

}  // namespace talviron
