#include "savegame/player_body.hpp"

#include <sys/stat.h>

#include <vector>

namespace talviron {
namespace {

constexpr std::uint8_t ThinkerMobj = 1;
constexpr std::uint8_t ThinkersEnd = 0;
constexpr std::uint8_t SpecialsEnd = 7;
constexpr std::uint8_t EndMarker = 0x1d;
constexpr std::size_t MobjSize = 154;
// Record sizes of the specials, by class: ceiling, door, floor, platform,
// light flash, strobe, glow.
constexpr std::size_t SpecialSizes[] = {48, 40, 42, 56, 36, 36, 28};

constexpr std::size_t MobjType = 88;
constexpr std::size_t MobjHealth = 108;
constexpr std::size_t MobjPlayer = 132;

// A savegame is a few dozen kilobytes; anything far larger is not one.
constexpr std::int64_t LargestSavegame = 16 * 1024 * 1024;

std::size_t Padded(std::size_t position) { return (position + 3) & ~std::size_t{3}; }

std::uint32_t Read32(std::span<const std::uint8_t> file, std::size_t at) {
    return file[at] | file[at + 1] << 8 | file[at + 2] << 16 | std::uint32_t{file[at + 3]} << 24;
}

// Follows both chains from start; the positions of the map objects when
// they end exactly on the end marker.
std::optional<std::vector<std::size_t>> ParseFrom(std::span<const std::uint8_t> file,
                                                  std::size_t start) {
    const std::size_t last = file.size() - 1;
    std::vector<std::size_t> mobjs;
    std::size_t at = start;
    for (;;) {
        if (at >= last) return std::nullopt;
        std::uint8_t tag = file[at++];
        if (tag == ThinkersEnd) break;
        if (tag != ThinkerMobj) return std::nullopt;
        at = Padded(at);
        if (at + MobjSize > last) return std::nullopt;
        mobjs.push_back(at);
        at += MobjSize;
    }
    for (;;) {
        if (at >= last) return std::nullopt;
        std::uint8_t tag = file[at++];
        if (tag == SpecialsEnd) break;
        if (tag >= std::size(SpecialSizes)) return std::nullopt;
        at = Padded(at) + SpecialSizes[tag];
    }
    if (at != last) return std::nullopt;
    return mobjs;
}

std::optional<std::vector<std::size_t>> ParseMobjs(std::span<const std::uint8_t> file,
                                                   std::size_t recordsEnd) {
    if (file.empty() || file.back() != EndMarker) return std::nullopt;
    for (std::size_t start = recordsEnd; start < file.size(); ++start) {
        if (auto mobjs = ParseFrom(file, start)) return mobjs;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::size_t> FindBodyHealth(std::span<const std::uint8_t> file,
                                          std::size_t recordsEnd, int player) {
    auto mobjs = ParseMobjs(file, recordsEnd);
    if (!mobjs) return std::nullopt;
    for (std::size_t mobj : *mobjs) {
        if (Read32(file, mobj + MobjType) == 0 &&
            Read32(file, mobj + MobjPlayer) == static_cast<std::uint32_t>(player + 1)) {
            return mobj + MobjHealth;
        }
    }
    return std::nullopt;
}

std::optional<std::int64_t> LocateBodyHealth(SaveFile& file, std::int64_t recordsEnd, int player) {
    auto size = file.Size();
    if (!size || *size > LargestSavegame || *size <= recordsEnd) return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(*size));
    if (!file.Read(0, bytes)) return std::nullopt;
    auto found = FindBodyHealth(bytes, static_cast<std::size_t>(recordsEnd), player);
    if (!found) return std::nullopt;
    return static_cast<std::int64_t>(*found);
}

}  // namespace talviron
