#include "savegame/thinker_walk.hpp"

#include <array>
#include <utility>

#include "savegame/vanilla_body.hpp"

namespace talviron {
namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::uint8_t ClassEnd = 0;
constexpr std::uint8_t ClassMobj = 1;
constexpr std::uint8_t ClassEndSpecials = 7;
// ceiling, door, floor, plat, flash, strobe, glow
constexpr std::array<int, 7> SpecialSizes = {48, 40, 42, 56, 36, 36, 28};
constexpr const char* SpecialNames[] = {"ceiling", "door",   "floor", "plat",
                                        "flash",   "strobe", "glow"};

// A map object that follows another starts this far after it: 154 bytes,
// then its class byte and one pad byte (154 leaves the next start at 2 mod 4).
constexpr std::int64_t MobjStep = VanillaMobjSize + 2;

constexpr int FunctionAt = 8;  // the thinker's function: P_MobjThinker in every object
constexpr int TypeAt = 88;
constexpr int PlayerAt = 132;
constexpr std::uint32_t PlayerRadius = 16 << 16;
// Far above any type of the game or a port keeping its format: a bound
// that world data rarely meets together with the function's value.
constexpr std::uint32_t MostTypes = 4096;

std::uint32_t U32(Bytes b, std::int64_t at) {
    auto i = static_cast<std::size_t>(at);
    return b[i] | b[i + 1] << 8 | b[i + 2] << 16 | std::uint32_t{b[i + 3]} << 24;
}

std::int64_t Size(Bytes b) {
    return static_cast<std::int64_t>(b.size());
}

std::int64_t Padded(std::int64_t at) {
    return (at + 3) & ~std::int64_t{3};
}

// Another map object of the same chain: the same thinker function, a type
// and a player number the game could have.
bool LooksLikeMobj(Bytes b, std::int64_t m, std::uint32_t function, std::int64_t floor) {
    if (m - 2 < floor || m + VanillaMobjSize > Size(b)) return false;
    return U32(b, m + FunctionAt) == function && U32(b, m + TypeAt) < MostTypes &&
           U32(b, m + PlayerAt) <= 4;
}

// A class byte 1 and its zero padding just before m.
bool MobjClassBefore(Bytes b, std::int64_t m, std::int64_t floor) {
    for (std::int64_t k = 1; k <= 4 && m - k >= floor; ++k) {
        std::uint8_t c = b[static_cast<std::size_t>(m - k)];
        if (c != 0) return c == ClassMobj;
    }
    return false;
}

// The first object shaped as a player's body (radius 16.0, type 0, a
// player number) that is a map object: its class byte says so, or, when
// that byte is broken, a neighbour shares its thinker function. The walk
// then judges every class byte.
std::optional<std::int64_t> FirstPlayerObject(Bytes b, std::int64_t from) {
    const BodyRule rule = VanillaBody(nullptr);
    std::optional<std::int64_t> unmarked;
    for (std::int64_t m = Padded(from + 1); m + VanillaMobjSize <= Size(b); m += 4) {
        if (U32(b, m + rule.radius) != PlayerRadius || U32(b, m + rule.type) != 0) continue;
        std::uint32_t player = U32(b, m + rule.player);
        std::uint32_t function = U32(b, m + FunctionAt);
        if (player < 1 || player > 4 || function == 0) continue;
        if (MobjClassBefore(b, m, from)) return m;
        if (!unmarked && (LooksLikeMobj(b, m - MobjStep, function, from) ||
                          LooksLikeMobj(b, m + MobjStep, function, from))) {
            unmarked = m;
        }
    }
    return unmarked;
}

std::string At(std::int64_t offset) {
    return std::to_string(offset);
}

}  // namespace

ThinkerWalk WalkVanillaThinkers(Bytes b, std::int64_t recordsEnd) {
    ThinkerWalk walk;
    auto anchor = FirstPlayerObject(b, recordsEnd);
    if (!anchor) {
        walk.broken = WalkBreak{recordsEnd, "no-thinkers",
                                "no map object naming a player after the records: the thinkers "
                                "cannot be found without the map's WAD"};
        return walk;
    }
    // Back from the anchor over the objects before it.
    std::uint32_t function = U32(b, *anchor + FunctionAt);
    std::int64_t first = *anchor;
    while (LooksLikeMobj(b, first - MobjStep, function, recordsEnd)) first -= MobjStep;
    // The world ends on a whole 2-byte value: the class byte is 2 or 4 before.
    std::int64_t start = b[static_cast<std::size_t>(first - 2)] != 0 ? first - 2 : first - 4;
    if (start < recordsEnd) start = first - 2;
    walk.chainStart = start;

    auto stop = [&](std::int64_t at, const char* kind, std::string message) {
        walk.broken = WalkBreak{at, kind, std::move(message)};
        return walk;
    };
    auto pastEnd = [&](std::int64_t at, const std::string& what) {
        return stop(at, "past-end",
                    what + " at " + At(at) + " runs past the end of the file (" +
                        std::to_string(Size(b)) + " bytes)");
    };
    auto unknownClass = [&](std::int64_t at, const char* which, std::uint8_t c) {
        return stop(at, "thinker-class",
                    std::string("unknown ") + which + " class " + std::to_string(c) + " at " +
                        At(at) + " (the game stops: \"Unknown tclass " + std::to_string(c) +
                        " in savegame\")");
    };
    if ((start - recordsEnd) % 2 != 0) {
        return stop(start, "world",
                    "the world before the thinkers is " + std::to_string(start - recordsEnd) +
                        " bytes, not a whole number of 2-byte values");
    }
    std::int64_t p = start;
    for (;;) {
        if (p >= Size(b)) return pastEnd(p, "the thinker list");
        std::uint8_t c = b[static_cast<std::size_t>(p)];
        if (c == ClassEnd) break;
        if (c != ClassMobj) return unknownClass(p, "thinker", c);
        std::int64_t m = Padded(p + 1);
        if (m + VanillaMobjSize > Size(b)) return pastEnd(m, "the map object");
        walk.mobjs.push_back(m);
        p = m + VanillaMobjSize;
    }
    for (++p;;) {
        if (p >= Size(b)) return pastEnd(p, "the list of specials");
        std::uint8_t c = b[static_cast<std::size_t>(p)];
        if (c == ClassEndSpecials) break;
        if (c >= SpecialSizes.size()) return unknownClass(p, "special", c);
        std::int64_t s = Padded(p + 1);
        if (s + SpecialSizes[c] > Size(b)) {
            return pastEnd(s, std::string("the ") + SpecialNames[c] + " special");
        }
        ++walk.specials;
        p = s + SpecialSizes[c];
    }
    walk.listEnd = p;
    std::int64_t marker = p + 1;
    if (marker >= Size(b)) return pastEnd(marker, "the end marker");
    if (std::uint8_t got = b[static_cast<std::size_t>(marker)]; got != VanillaEndMarker) {
        return stop(marker, "end-marker",
                    "no end marker: the byte after the end of specials at " + At(p) + " is " +
                        std::to_string(got) + ", not 0x1d (the game stops: \"Bad savegame\")");
    }
    walk.marker = marker;
    return walk;
}

}  // namespace talviron
