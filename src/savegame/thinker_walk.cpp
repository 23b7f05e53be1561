#include "savegame/thinker_walk.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "savegame/little_endian.hpp"
#include "savegame/vanilla_body.hpp"

namespace talviron {
namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::uint32_t PlayerRadius = 16 << 16;
constexpr auto Players = static_cast<std::uint32_t>(MaxPlayers);
// Far above any type of the game or a port: a bound that other data
// rarely meets together with the thinker's function.
constexpr std::uint32_t MostTypes = 4096;
// One sound target per sector, and a map has at most 65536 sectors.
constexpr std::int64_t MostSectors = 65536;
// The sound targets end where the values stop reading as map objects'
// numbers; the first special's class byte and padding can read as one or
// two more. So the specials are tried from a few starts below that.
constexpr std::int64_t SpecialStartsTried = 8;

std::uint32_t U32(Bytes b, std::int64_t at) {
    return LittleU32(b, static_cast<std::size_t>(at));
}

std::int64_t Padded(std::int64_t at) {
    return (at + 3) & ~std::int64_t{3};
}

class Walker {
  public:
    Walker(Bytes b, std::int64_t recordsEnd, std::int64_t end, const BodyRule& body,
           const ThinkerFormat& format)
        : b_(b), floor_(recordsEnd), end_(end), body_(body), format_(format) {
        limit_ = end_ == static_cast<std::int64_t>(b_.size())
                     ? "the end of the file (" + std::to_string(end_) + " bytes)"
                     : "the end marker at " + std::to_string(end_);
    }

    ThinkerWalk Run() {
        auto anchor = FirstPlayerObject();
        if (!anchor) {
            return Stop(floor_, "no-thinkers",
                        "no map object naming a player after the records: the thinkers "
                        "cannot be found without the map's WAD");
        }
        std::uint32_t function = U32(b_, *anchor + format_.functionAt);
        std::int64_t first = *anchor;
        while (LooksLikeMobj(first - Step(), function)) first -= Step();
        std::int64_t p = ClassBefore(first);
        walk_.chainStart = p;

        for (;;) {
            if (p >= end_) return PastEnd(p, "the thinker list");
            std::uint8_t c = At(p);
            if (c == format_.endOfList) break;
            if (c == body_.mobjClass) {
                std::int64_t record = RecordAfter(p, body_.padded);
                if (record + format_.mobjSize > end_) return PastEnd(record, "the map object");
                walk_.mobjs.push_back(record);
                p = record + format_.mobjSize;
                continue;
            }
            const ThinkerClass* special = Special(c);
            if (format_.specialsApart || special == nullptr) {
                return UnknownClass(p, c);
            }
            std::int64_t record = RecordAfter(p, special->padded);
            if (record + special->size > end_) {
                return PastEnd(record, std::string("the ") + special->name + " special");
            }
            ++walk_.specials;
            p = record + special->size;
        }
        if (!format_.specialsApart) {
            walk_.listEnd = p;
            return std::move(walk_);
        }
        if (format_.soundTargetSize == 0) {
            walk_.broken = WalkSpecials(p + 1, walk_);
            return std::move(walk_);
        }
        return ApartSpecials(p);
    }

  private:
    std::uint8_t At(std::int64_t at) const { return b_[static_cast<std::size_t>(at)]; }

    static std::int64_t RecordAfter(std::int64_t classAt, bool padded) {
        return padded ? Padded(classAt + 1) : classAt + 1;
    }

    // From one map object to the next, when both follow each other.
    std::int64_t Step() const {
        return body_.padded ? Padded(format_.mobjSize + 1) : format_.mobjSize + 1;
    }

    const ThinkerClass* Special(std::uint8_t c) const {
        auto it = std::find_if(format_.specials.begin(), format_.specials.end(),
                               [c](const ThinkerClass& k) { return k.id == c; });
        return it == format_.specials.end() ? nullptr : &*it;
    }

    // The class byte before a record: the byte before it, or, padded, the
    // last nonzero byte of the padding's reach.
    std::int64_t ClassBefore(std::int64_t record) const {
        if (!body_.padded) return record - 1;
        for (std::int64_t k = 1; k <= 4 && record - k >= floor_; ++k) {
            if (At(record - k) != 0) return record - k;
        }
        return record - 1;
    }

    bool LooksLikeMobj(std::int64_t m, std::uint32_t function) const {
        if (m - 1 < floor_ || m + format_.mobjSize > end_) return false;
        return U32(b_, m + format_.functionAt) == function && U32(b_, m + body_.type) < MostTypes &&
               U32(b_, m + body_.player) <= Players;
    }

    // The first object shaped as a player's body (radius 16.0, type 0, a
    // player number, a function) marked as a map object, or, when its class
    // byte is broken, sharing its function with a neighbour. The walk then
    // judges every class byte.
    std::optional<std::int64_t> FirstPlayerObject() const {
        std::optional<std::int64_t> unmarked;
        std::int64_t stride = body_.padded ? 4 : 1;
        for (std::int64_t m = body_.padded ? Padded(floor_ + 1) : floor_ + 1;
             m + format_.mobjSize <= end_; m += stride) {
            if (U32(b_, m + body_.radius) != PlayerRadius || U32(b_, m + body_.type) != 0) {
                continue;
            }
            std::uint32_t player = U32(b_, m + body_.player);
            std::uint32_t function = U32(b_, m + format_.functionAt);
            if (player < 1 || player > Players || function == 0) continue;
            if (At(ClassBefore(m)) == body_.mobjClass) return m;
            if (!unmarked &&
                (LooksLikeMobj(m - Step(), function) || LooksLikeMobj(m + Step(), function))) {
                unmarked = m;
            }
        }
        return unmarked;
    }

    // Woof!: after the map objects' end, the sound targets, one per sector,
    // whose count only the map's WAD knows; then the specials. The walk
    // that reaches the end of specials from the highest count wins. When
    // none does, the break reported is the walk's from the highest count:
    // the values that read as map objects' numbers end at the specials,
    // unless the first special's class byte and padding read as one more.
    ThinkerWalk ApartSpecials(std::int64_t listEnd) {
        const std::int64_t size = format_.soundTargetSize;
        const auto objects = static_cast<std::uint32_t>(walk_.mobjs.size());
        std::int64_t most = 0;
        while (most < MostSectors && listEnd + 1 + size * (most + 1) <= end_ &&
               U32(b_, listEnd + 1 + size * most) <= objects) {
            ++most;
        }
        std::optional<WalkBreak> first;
        for (std::int64_t k = most; k >= 0 && k > most - SpecialStartsTried; --k) {
            ThinkerWalk tried = walk_;
            tried.specials = 0;
            std::optional<WalkBreak> broken = WalkSpecials(listEnd + 1 + size * k, tried);
            if (!broken) return tried;
            if (!first) first = broken;
        }
        walk_.broken = first;
        return std::move(walk_);
    }

    std::optional<WalkBreak> WalkSpecials(std::int64_t p, ThinkerWalk& walk) const {
        for (;;) {
            if (p >= end_) return PastEndBreak(p, "the list of specials");
            std::uint8_t c = At(p);
            if (c == format_.endOfSpecials) {
                walk.listEnd = p;
                return std::nullopt;
            }
            const ThinkerClass* special = Special(c);
            if (special == nullptr) return UnknownClassBreak(p, true, c);
            std::int64_t record = RecordAfter(p, special->padded);
            if (record + special->size > end_) {
                return PastEndBreak(record, std::string("the ") + special->name + " special");
            }
            ++walk.specials;
            p = record + special->size;
        }
    }

    WalkBreak PastEndBreak(std::int64_t at, const std::string& what) const {
        return {at, "past-end", what + " at " + std::to_string(at) + " runs past " + limit_};
    }

    // In a list of its own, the specials' loader stops with its own words.
    WalkBreak UnknownClassBreak(std::int64_t at, bool special, std::uint8_t c) const {
        if (c < format_.unmeasuredBelow) {
            return {at, "thinker-unmeasured",
                    "thinker class " + std::to_string(c) + " at " + std::to_string(at) +
                        " is one the game has, but no DOOM map here has made one: its size "
                        "is not known, so the walk stops there"};
        }
        const GameSays& says = special ? format_.unknownSpecial : format_.unknownThinker;
        return {at, "thinker-class",
                std::string("unknown ") + (special ? "special" : "thinker") + " class " +
                    std::to_string(c) + " at " + std::to_string(at) + " (the game stops: \"" +
                    says.before + std::to_string(c) + says.after + "\")"};
    }

    ThinkerWalk Stop(std::int64_t at, const char* kind, std::string message) {
        walk_.broken = WalkBreak{at, kind, std::move(message)};
        return std::move(walk_);
    }
    ThinkerWalk PastEnd(std::int64_t at, const std::string& what) {
        walk_.broken = PastEndBreak(at, what);
        return std::move(walk_);
    }
    ThinkerWalk UnknownClass(std::int64_t at, std::uint8_t c) {
        walk_.broken = UnknownClassBreak(at, false, c);
        return std::move(walk_);
    }

    Bytes b_;
    std::int64_t floor_;
    std::int64_t end_;
    const BodyRule& body_;
    const ThinkerFormat& format_;
    std::string limit_;
    ThinkerWalk walk_;
};

}  // namespace

ThinkerWalk WalkThinkers(Bytes file, std::int64_t recordsEnd, std::int64_t end,
                         const BodyRule& body, const ThinkerFormat& format) {
    end = std::min<std::int64_t>(end, static_cast<std::int64_t>(file.size()));
    return Walker(file, recordsEnd, end, body, format).Run();
}

std::uint32_t MobjPlayer(Bytes file, std::int64_t mobj, const BodyRule& body) {
    std::uint32_t player = U32(file, mobj + body.player);
    return player <= Players ? player : 0;
}

namespace {

constexpr std::uint8_t VanillaClassEnd = 0;
constexpr std::uint8_t VanillaEndOfSpecials = 7;

// clang-format off
constexpr ThinkerClass VanillaSpecials[] = {
    {.id = 0, .name = "ceiling", .padded = true, .size = 48},
    {.id = 1, .name = "door",    .padded = true, .size = 40},
    {.id = 2, .name = "floor",   .padded = true, .size = 42},
    {.id = 3, .name = "plat",    .padded = true, .size = 56},
    {.id = 4, .name = "flash",   .padded = true, .size = 36},
    {.id = 5, .name = "strobe",  .padded = true, .size = 36},
    {.id = 6, .name = "glow",    .padded = true, .size = 28},
};
// clang-format on

// The map objects, class 0, then the specials: no sound targets between.
constexpr ThinkerFormat VanillaThinkers{.mobjSize = 154,
                                        .functionAt = 8,
                                        .endOfList = VanillaClassEnd,
                                        .specialsApart = true,
                                        .soundTargetSize = 0,
                                        .endOfSpecials = VanillaEndOfSpecials,
                                        .specials = VanillaSpecials,
                                        .unknownThinker = {"Unknown tclass ", " in savegame"},
                                        .unknownSpecial = {"Unknown tclass ", " in savegame"},
                                        .unmeasuredBelow = 0};

constexpr BodyRule VanillaRule = VanillaBody(nullptr);

}  // namespace

ThinkerWalk WalkVanillaThinkers(Bytes b, std::int64_t recordsEnd) {
    const auto size = static_cast<std::int64_t>(b.size());
    ThinkerWalk walk = WalkThinkers(b, recordsEnd, size, VanillaRule, VanillaThinkers);
    // The world is 2-byte values: a chain starting an odd number of bytes
    // after the records is not where the game would read it.
    if (walk.chainStart && (*walk.chainStart - recordsEnd) % 2 != 0) {
        std::int64_t start = *walk.chainStart;
        return {.chainStart = start,
                .broken = WalkBreak{start, "world",
                                    "the world before the thinkers is " +
                                        std::to_string(start - recordsEnd) +
                                        " bytes, not a whole number of 2-byte values"}};
    }
    if (walk.broken || !walk.listEnd) return walk;
    std::int64_t end = *walk.listEnd;
    std::int64_t marker = end + 1;
    if (marker >= size) {
        walk.broken =
            WalkBreak{marker, "past-end",
                      "the end marker at " + std::to_string(marker) +
                          " runs past the end of the file (" + std::to_string(size) + " bytes)"};
    } else if (std::uint8_t got = b[static_cast<std::size_t>(marker)]; got != VanillaEndMarker) {
        walk.broken = WalkBreak{marker, "end-marker",
                                "no end marker: the byte after the end of specials at " +
                                    std::to_string(end) + " is " + std::to_string(got) +
                                    ", not 0x1d (the game stops: \"Bad savegame\")"};
    } else {
        walk.marker = marker;
    }
    return walk;
}

}  // namespace talviron
