#include "savegame/player_body.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <tuple>
#include <utility>
#include <vector>

#include "savegame/little_endian.hpp"
#include "savegame/remembered.hpp"

namespace talviron {
namespace {

constexpr std::uint32_t PlayerRadius = 16 << 16;
constexpr std::uint32_t PlayerType = 0;

// Bytes of an anonymous mapping of their own. One mapping is kept for the
// run's next search (a listing searches file after file), unless the file's
// reader gives its memory back after each command.
struct KeptScratch {
    std::uint8_t* bytes = nullptr;
    std::size_t size = 0;
};
KeptScratch kept_;

class ScratchBytes {
  public:
    ScratchBytes(std::size_t size, bool keep) : size_(size), keep_(keep) {
        if (kept_.bytes != nullptr && kept_.size >= size) {
            bytes_ = std::exchange(kept_.bytes, nullptr);
            size_ = kept_.size;
            return;
        }
        void* map =
            ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (map == MAP_FAILED) {
            size_ = 0;
        } else {
            bytes_ = static_cast<std::uint8_t*>(map);
        }
    }
    ~ScratchBytes() {
        if (bytes_ == nullptr) return;
        if (keep_ && kept_.bytes == nullptr) {
            kept_ = {bytes_, size_};
            return;
        }
        ::munmap(bytes_, size_);
    }
    ScratchBytes(const ScratchBytes&) = delete;
    ScratchBytes& operator=(const ScratchBytes&) = delete;
    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    std::span<std::uint8_t> first(std::size_t count) { return {bytes_, count}; }

  private:
    std::uint8_t* bytes_ = nullptr;
    std::size_t size_;
    bool keep_;
};

// The bytes a candidate needs: its class byte (and pad) before it, its
// fields after it.
int Reach(const BodyRule& rule) {
    return std::max({int{rule.radius}, int{rule.type}, rule.player + 4, rule.health + 4}) + 4;
}

bool ClassBefore(std::span<const std::uint8_t> b, std::size_t m, const BodyRule& rule) {
    if (!rule.padded) return m >= 1 && b[m - 1] == rule.mobjClass;
    for (std::size_t k = 1; k <= 4 && k <= m; ++k) {
        if (b[m - k] == rule.mobjClass) return true;
        if (b[m - k] != 0) return false;
    }
    return false;
}

// Scans the objects starting in [first, last) of bytes (indexes into b).
// Only a radius of 16.0 can start a candidate: its third byte, 0x10, is
// found with memchr, so the scan runs at memory speed.
void Scan(std::span<const std::uint8_t> b, std::int64_t base, const BodyRule& rule,
          std::size_t first, std::size_t last, PlayerObjects& found) {
    const std::size_t reach = static_cast<std::size_t>(Reach(rule));
    if (b.size() < reach) return;
    last = std::min(last, b.size() - reach + 1);
    const std::size_t key = static_cast<std::size_t>(rule.radius) + 2;
    for (std::size_t m = first; m < last;) {
        const void* hit = std::memchr(b.data() + m + key, 0x10, last - m);
        if (hit == nullptr) break;
        m = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - b.data()) - key;
        std::size_t at = m++;
        if (rule.padded && (base + static_cast<std::int64_t>(at)) % 4 != 0) continue;
        if (LittleU32(b, at + static_cast<std::size_t>(rule.radius)) != PlayerRadius) continue;
        if (LittleU32(b, at + static_cast<std::size_t>(rule.type)) != PlayerType) continue;
        std::uint32_t player = LittleU32(b, at + static_cast<std::size_t>(rule.player));
        if (player < 1 || player > MaxPlayers || !ClassBefore(b, at, rule)) continue;
        auto index = static_cast<std::size_t>(player - 1);
        found.body[index] = base + static_cast<std::int64_t>(at);
        ++found.count[index];
    }
}

}  // namespace

PlayerObjects FindPlayerObjects(std::span<const std::uint8_t> bytes, std::int64_t base,
                                const BodyRule& rule, std::int64_t from, std::int64_t to) {
    PlayerObjects found;
    std::int64_t end = std::min<std::int64_t>(to, base + static_cast<std::int64_t>(bytes.size()));
    if (from < base + 1 || from >= end) return found;
    // An object must end before the end marker.
    std::span<const std::uint8_t> upToMarker = bytes.first(static_cast<std::size_t>(end - base));
    Scan(upToMarker, base, rule, static_cast<std::size_t>(from - base), upToMarker.size(), found);
    return found;
}

PlayerObjects FindPlayerObjects(SaveFile& file, const BodyRule& rule, std::int64_t from,
                                std::int64_t to) {
    // Every redraw and every health write asks: the file is searched once
    // for each of its contents. Telling DSDA-Doom's two releases of save
    // version 5 apart asks from where the shorter records end, a write
    // from where the release's end.
    static Remembered<std::tuple<const BodyRule*, std::int64_t, std::int64_t>, PlayerObjects, 2>
        found;
    return found.Get(file, {&rule, from, to},
                     [&] { return SearchPlayerObjects(file, rule, from, to); });
}

PlayerObjects SearchPlayerObjects(SaveFile& file, const BodyRule& rule, std::int64_t from,
                                  std::int64_t to) {
    // Pieces of 64 KiB, in a buffer of their own mapping: a heap buffer
    // would stay dirty memory for the rest of the run.
    constexpr std::size_t Piece = 64 * 1024;
    const std::size_t overlap = static_cast<std::size_t>(Reach(rule)) + 4;
    PlayerObjects found;
    if (to <= from) return found;
    const std::size_t wanted =
        std::min<std::size_t>(Piece, static_cast<std::size_t>(to - from)) + overlap;
    // One that is kept is made large enough for any later search.
    const bool keep = !file.GivesMemoryBack();
    ScratchBytes buffer(keep ? Piece + overlap : wanted, keep);
    if (buffer.empty()) return found;
    // Each piece starts 4 bytes before its first candidate, for the class byte.
    for (std::int64_t start = from; start < to; start += static_cast<std::int64_t>(Piece)) {
        std::int64_t readFrom = std::max<std::int64_t>(0, start - 4);
        std::size_t want = static_cast<std::size_t>(
            std::min<std::int64_t>(to - readFrom, static_cast<std::int64_t>(wanted)));
        std::size_t got = 0;
        if (!file.Read(readFrom, buffer.first(want), &got)) break;
        std::span<const std::uint8_t> piece = buffer.first(got);
        std::size_t first = static_cast<std::size_t>(start - readFrom);
        std::size_t last = std::min(first + Piece, piece.size());
        Scan(piece, readFrom, rule, first, last, found);
        if (got < want) break;
    }
    return found;
}

}  // namespace talviron
