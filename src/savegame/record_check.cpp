#include "savegame/record_check.hpp"

#include "savegame/fields.hpp"
#include "savegame/game_limits.hpp"
#include "savegame/player_body.hpp"
#include "savegame/remembered.hpp"

namespace talviron {
namespace {

std::optional<std::int64_t> Value(SaveFile& file, const Layout& layout, const Anchors& anchors,
                                  FieldId id, int slot) {
    auto address = Locate(layout, anchors, id, slot);
    if (!address) return std::nullopt;
    NumberRead read = ReadField(file, *address);
    if (!read.ok) return std::nullopt;
    return read.value;
}

}  // namespace

std::optional<std::int64_t> EndMarkerOf(SaveFile& file, const Layout& layout) {
    if (layout.body == nullptr) return std::nullopt;
    static Remembered<const BodyRule*, std::optional<std::int64_t>> found;
    return found.Get(file, layout.body, [&]() -> std::optional<std::int64_t> {
        auto size = file.Size();
        if (!size) return std::nullopt;
        return layout.body->endMarker(file, *size);
    });
}

std::optional<std::string> RecordsUnfit(SaveFile& file, const Layout& layout,
                                        const Anchors& anchors) {
    std::array<bool, MaxPlayers> present{};
    int records = 0;
    for (int p = 0; p < MaxPlayers; ++p) {
        auto flag = Value(file, layout, anchors, PresenceField(p), 0);
        present[static_cast<std::size_t>(p)] = flag && *flag != 0;
        records += present[static_cast<std::size_t>(p)];
    }
    if (records == 0) return "no player is in the game";
    for (int slot = 0; slot < records; ++slot) {
        std::string which = records > 1 ? " (record " + std::to_string(slot + 1) + ")" : "";
        if (Value(file, layout, anchors, FieldId::Fist, slot) != 1) {
            return "the record does not own the fist" + which;
        }
        auto ready = Value(file, layout, anchors, FieldId::ReadyWeapon, slot);
        if (!ready || *ready < 0 || *ready >= GameWeapons)
            return "no ready weapon in the record" + which;
        for (const AmmoRule& m : GameAmmo) {
            auto max = Value(file, layout, anchors, m.max, slot);
            if (max != m.normal && max != 2 * m.normal) {
                return "an ammunition maximum is not the game's" + which;
            }
        }
    }
    auto marker = EndMarkerOf(file, layout);
    if (!marker) return "no end marker where the format has it";
    std::int64_t recordsEnd = anchors.recordsStart + std::int64_t{records} * layout.playerStride;
    if (*marker - recordsEnd > LargestBodySearch) return "far larger than any savegame";
    PlayerObjects objects = FindPlayerObjects(file, *layout.body, recordsEnd, *marker);
    for (int p = 0; p < MaxPlayers; ++p) {
        if (present[static_cast<std::size_t>(p)] && !objects.body[static_cast<std::size_t>(p)]) {
            return "no body of player " + std::to_string(p + 1) + " among the map objects";
        }
    }
    return std::nullopt;
}

}  // namespace talviron
