#include "savegame/thinker_walk.hpp"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

namespace talviron {
namespace {

constexpr std::uint32_t PlayerRadius = 16 << 16;
constexpr auto Players = static_cast<std::uint32_t>(MaxPlayers);
// Far above any type of the game or a port: a bound that other data
// rarely meets together with the thinker's function.
constexpr std::uint32_t MostTypes = 4096;
// One sound target per sector, and a map has at most 65536 sectors.
constexpr std::int64_t MostSectors = 65536;
// Without the map, the sound targets end where the values stop reading as
// map objects' numbers; the first special's class byte and padding can
// read as one or two more. So the specials are tried from a few starts
// below that.
constexpr std::int64_t SpecialStartsTried = 8;

std::uint32_t U32(SaveBytes& b, std::int64_t at) {
    return b.U32(at);
}

std::int64_t Padded(std::int64_t at) {
    return (at + 3) & ~std::int64_t{3};
}

class Walker {
  public:
    Walker(SaveBytes& b, std::int64_t floor, std::int64_t end, const BodyRule& body,
           const ThinkerFormat& format)
        : b_(b), floor_(floor), end_(end), body_(body), format_(format) {
        limit_ = end_ == b_.Size() ? "the end of the file (" + std::to_string(end_) + " bytes)"
                                   : "the end marker at " + std::to_string(end_);
    }

    ThinkerWalk Run(std::int64_t start, std::optional<std::int64_t> sectors) {
        std::int64_t p = start;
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
            walk_.specialRecords.emplace_back(record, special);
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
        if (sectors) {
            walk_.broken = WalkSpecials(p + 1 + format_.soundTargetSize * *sectors, walk_);
            return std::move(walk_);
        }
        return ApartSpecials(p);
    }

    // Each object shaped as a player's body (radius 16.0, type 0, a player
    // number, a function) marked as a map object, or, when its class byte
    // is broken, sharing its function with a neighbour, followed back to
    // the first map object of its chain.
    void Starts(const std::function<bool(std::int64_t)>& take) const {
        std::vector<std::int64_t> starts;
        std::int64_t stride = body_.padded ? 4 : 1;
        const std::int64_t reach = std::min(end_, floor_ + LargestChainSearch);
        for (std::int64_t m = body_.padded ? Padded(floor_ + 1) : floor_ + 1;
             m + format_.mobjSize <= end_ && m < reach && starts.size() < MostChainStarts;
             m += stride) {
            // The next offset with a player's radius, found without a call per offset.
            const std::int64_t last = std::min(end_ - format_.mobjSize, reach - 1);
            m = b_.FindU32(m + body_.radius, last + body_.radius + 1, stride, PlayerRadius) -
                body_.radius;
            if (m > last) break;
            if (U32(b_, m + body_.type) != 0) continue;
            std::uint32_t player = U32(b_, m + body_.player);
            std::uint32_t function = U32(b_, m + format_.functionAt);
            if (player < 1 || player > Players || function == 0) continue;
            if (At(ClassBefore(m)) != body_.mobjClass && !LooksLikeMobj(m - Step(), function) &&
                !LooksLikeMobj(m + Step(), function)) {
                continue;
            }
            std::int64_t first = m;
            while (LooksLikeMobj(first - Step(), function)) first -= Step();
            std::int64_t start = ClassBefore(first);
            if (std::find(starts.begin(), starts.end(), start) == starts.end()) {
                starts.push_back(start);
                if (take(start)) return;
            }
        }
    }

  private:
    std::uint8_t At(std::int64_t at) const { return b_.U8(at); }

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

    // Without the map, the sound targets between the lists (one per
    // sector) are counted from the values: the walk that reaches the end of
    // specials from the highest count wins. When none does, the break
    // reported is the walk's from the highest count.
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
            tried.specialRecords.clear();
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
            walk.specialRecords.emplace_back(record, special);
            p = record + special->size;
        }
    }

    WalkBreak PastEndBreak(std::int64_t at, const std::string& what) const {
        return {at, FindingKind::PastEnd,
                what + " at " + std::to_string(at) + " runs past " + limit_};
    }

    // In a list of its own, the specials' loader stops with its own words.
    WalkBreak UnknownClassBreak(std::int64_t at, bool special, std::uint8_t c) const {
        if (c < format_.unmeasuredBelow) {
            return {at, FindingKind::ThinkerUnmeasured,
                    "thinker class " + std::to_string(c) + " at " + std::to_string(at) +
                        " is one the game has, but no DOOM map here has made one: its size "
                        "is not known, so the walk stops there"};
        }
        const GameSays& says = special ? format_.unknownSpecial : format_.unknownThinker;
        return {at, FindingKind::ThinkerClass,
                std::string("unknown ") + (special ? "special" : "thinker") + " class " +
                    std::to_string(c) + " at " + std::to_string(at) + " (the game stops: \"" +
                    says.before + std::to_string(c) + says.after + "\")"};
    }

    ThinkerWalk PastEnd(std::int64_t at, const std::string& what) {
        walk_.broken = PastEndBreak(at, what);
        return std::move(walk_);
    }
    ThinkerWalk UnknownClass(std::int64_t at, std::uint8_t c) {
        walk_.broken = UnknownClassBreak(at, false, c);
        return std::move(walk_);
    }

    SaveBytes& b_;
    std::int64_t floor_;
    std::int64_t end_;
    const BodyRule& body_;
    const ThinkerFormat& format_;
    std::string limit_;
    ThinkerWalk walk_;
};

std::int64_t Bounded(SaveBytes& file, std::int64_t end) {
    return std::min<std::int64_t>(end, file.Size());
}

}  // namespace

ThinkerWalk WalkThinkersFrom(SaveBytes& file, std::int64_t start, std::int64_t end,
                             const BodyRule& body, const ThinkerFormat& format,
                             std::optional<std::int64_t> sectors) {
    return Walker(file, start, Bounded(file, end), body, format).Run(start, sectors);
}

void ForChainStarts(SaveBytes& file, std::int64_t recordsEnd, const BodyRule& body,
                    const ThinkerFormat& format, const std::function<bool(std::int64_t)>& take) {
    const std::int64_t size = file.Size();
    if (recordsEnd >= size) return;
    Walker(file, recordsEnd, size, body, format).Starts(take);
}

ThinkerWalk WalkThinkers(SaveBytes& file, std::int64_t recordsEnd, std::int64_t end,
                         const BodyRule& body, const ThinkerFormat& format) {
    end = Bounded(file, end);
    std::optional<ThinkerWalk> first, walked;
    if (recordsEnd < end) {
        Walker(file, recordsEnd, end, body, format).Starts([&](std::int64_t start) {
            ThinkerWalk walk = Walker(file, recordsEnd, end, body, format).Run(start, std::nullopt);
            if (!walk.broken) {
                walked = std::move(walk);
                return true;
            }
            if (!first) first = std::move(walk);
            return false;
        });
    }
    if (walked) return std::move(*walked);
    if (first) return std::move(*first);
    return {.broken = WalkBreak{recordsEnd, FindingKind::NoThinkers,
                                "no map object naming a player after the records"}};
}

std::uint32_t MobjPlayer(SaveBytes& file, std::int64_t mobj, const BodyRule& body) {
    std::uint32_t player = U32(file, mobj + body.player);
    return player <= Players ? player : 0;
}

}  // namespace talviron
