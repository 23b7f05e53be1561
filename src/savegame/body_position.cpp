/*
 * Reads and changes heights and player bodies in place, through offsets taken from the layout's
 * body rule. Sector heights are found by counting fixed-size records from where the players'
 * records end, while a body is found through BodyAddress. Reads give a value only when both
 * heights could be read. MoveBody goes through one writer that skips the fields the move leaves
 * out.
 */
#include "savegame/body_position.hpp"

#include <array>

#include "savegame/file_reads.hpp"
#include "savegame/little_endian.hpp"
#include "savegame/record_check.hpp"

namespace talviron {
namespace {

// Stores the low byte first whatever the host's byte order: 0x00290000 becomes 00 00 29 00.
bool WriteI32(SaveFile& file, std::int64_t at, std::uint32_t value) {
    std::array<std::uint8_t, 4> bytes{
        static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
        static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    return file.Write(at, bytes);
}

std::optional<std::int32_t> ReadI16(SaveFile& file, std::int64_t at) {
    std::array<std::uint8_t, 2> bytes{};
    std::size_t got = 0;
    // A read cut short by the end of the file counts as a failure, so no value is built from one
    // real byte and a zero.
    if (!file.Read(at, bytes, &got) || got != bytes.size()) return std::nullopt;
    return LittleI16(bytes);
}

}  // namespace

std::optional<SectorHeights> SavedSectorHeights(Savegame& save, std::size_t sector,
                                                std::size_t sectors) {
    const BodyRule* rule = save.layout->body;
    if (rule == nullptr || sector >= sectors) return std::nullopt;
    auto marker = EndMarkerOf(save.file, *save.layout);
    std::int64_t first = RecordsEnd(save);
    if (!marker || first + static_cast<std::int64_t>(sectors) * rule->sectorRecord > *marker) {
        return std::nullopt;
    }
    std::int64_t at = first + static_cast<std::int64_t>(sector) * rule->sectorRecord;
    if (rule->fixedHeights) {
        auto floor = ReadI32(save.file, at);
        auto ceiling = ReadI32(save.file, at + 4);
        if (!floor || !ceiling) return std::nullopt;
        return SectorHeights{*floor, *ceiling};
    }
    auto floor = ReadI16(save.file, at);
    auto ceiling = ReadI16(save.file, at + 2);
    if (!floor || !ceiling) return std::nullopt;
    // Whole units become 16.16: 128 gives 8388608 and -8 gives -524288. Even -32768 fits, as the
    // lowest 32-bit value.
    return SectorHeights{*floor * 65536, *ceiling * 65536};
}

std::optional<SectorHeights> ReadBodyHeights(Savegame& save, PlayerRef player) {
    const BodyRule* rule = save.layout->body;
    auto body = BodyAddress(save, player);
    if (rule == nullptr || !body) return std::nullopt;
    auto floor = ReadI32(save.file, *body + rule->floorz);
    auto ceiling = ReadI32(save.file, *body + rule->ceilingz);
    if (!floor || !ceiling) return std::nullopt;
    return SectorHeights{*floor, *ceiling};
}

MoveResult MoveBody(Savegame& save, PlayerRef player, const BodyMove& move) {
    if (save.readOnly) return MoveResult::ReadOnly;
    const BodyRule* rule = save.layout->body;
    auto body = BodyAddress(save, player);
    if (rule == nullptr || !body) return MoveResult::NoBody;
    bool ok = true;
    auto put = [&](int offset, std::optional<std::uint32_t> value) {
        // The write stands left of && so that it still runs after an earlier one failed. One
        // failure makes the whole result Failed, and the fields that could be written stay
        // changed.
        if (value) ok = WriteI32(save.file, *body + offset, *value) && ok;
    };
    // Keeps the bit pattern of a negative coordinate: -65536 is written as 0xffff0000.
    auto bits = [](std::optional<std::int32_t> v) -> std::optional<std::uint32_t> {
        if (!v) return std::nullopt;
        return static_cast<std::uint32_t>(*v);
    };
    put(rule->x, bits(move.x));
    put(rule->y, bits(move.y));
    put(rule->z, bits(move.z));
    put(rule->angle, move.angle);
    if (move.x || move.y || move.z) {
        // All three momentum values go to zero even if only one coordinate was given.
        for (int i = 0; i < 3; ++i) put(rule->momentum + 4 * i, 0u);
    }
    if (move.heights) {
        put(rule->floorz, bits(move.heights->floor));
        put(rule->ceilingz, bits(move.heights->ceiling));
    }
    return ok ? MoveResult::Written : MoveResult::Failed;
}

}  // namespace talviron
