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

std::size_t Padded(std::size_t position) {
    return (position + 3) & ~std::size_t{3};
}

std::uint32_t Read32(std::span<const std::uint8_t> file, std::size_t at) {
    return file[at] | file[at + 1] << 8 | file[at + 2] << 16 | std::uint32_t{file[at + 3]} << 24;
}

// The positions of the map objects, read from the thinker chain that parses,
// with the specials after it, exactly onto the end marker. Where several
// starts do (bytes of the world data can pass for a short chain that falls
// into step with the real one), the chain with the most map objects is the
// real one: any other either is a tail of it or swallowed it as specials.
std::optional<std::vector<std::size_t>> ParseMobjs(std::span<const std::uint8_t> file,
                                                   std::size_t recordsEnd) {
    if (file.empty() || file.back() != EndMarker) return std::nullopt;
    const std::size_t last = file.size() - 1;
    // Worked from the end back, as every chain only moves forward:
    // specialsEnd[i]: the specials chain from i ends on the marker;
    // mobjCount[i]: map objects of the thinker chain from i, -1 if it fails.
    std::vector<bool> specialsEnd(last + 1, false);
    std::vector<int> mobjCount(last + 1, -1);
    for (std::size_t i = last; i-- > recordsEnd;) {
        std::uint8_t tag = file[i];
        if (tag == SpecialsEnd) {
            specialsEnd[i] = i + 1 == last;
        } else if (tag < std::size(SpecialSizes)) {
            std::size_t next = Padded(i + 1) + SpecialSizes[tag];
            specialsEnd[i] = next < last && specialsEnd[next];
        }
        if (tag == ThinkersEnd) {
            mobjCount[i] = specialsEnd[i + 1] ? 0 : -1;
        } else if (tag == ThinkerMobj) {
            std::size_t next = Padded(i + 1) + MobjSize;
            if (next < last && mobjCount[next] >= 0) mobjCount[i] = mobjCount[next] + 1;
        }
    }
    std::optional<std::size_t> start;
    for (std::size_t i = recordsEnd; i < last; ++i) {
        if (mobjCount[i] >= 0 && (!start || mobjCount[i] > mobjCount[*start])) start = i;
    }
    if (!start) return std::nullopt;
    std::vector<std::size_t> mobjs;
    for (std::size_t at = *start; file[at] == ThinkerMobj; at = Padded(at + 1) + MobjSize) {
        mobjs.push_back(Padded(at + 1));
    }
    return mobjs;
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
