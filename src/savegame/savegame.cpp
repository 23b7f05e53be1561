#include "savegame/savegame.hpp"

#include <algorithm>

#include "savegame/detect.hpp"
#include "savegame/player_body.hpp"

namespace talviron {

void DetectLayout(Savegame& save) {
    Detection detection = DetectLayout(save.file);
    save.layout = detection.layout;
    save.versionUnrecognised = detection.versionUnrecognised;
}

Presence ReadPresence(Savegame& save) {
    Presence presence{};
    for (int p = 0; p < MaxPlayers; ++p) {
        auto address = AddressOf(save, PresenceField(p));
        presence[static_cast<std::size_t>(p)] = address && ReadFieldFlag(save.file, *address).set;
    }
    return presence;
}

PlayerRef PlayerAt(const Layout& layout, const Presence& presence, int player) {
    if (!layout.recordsOfPresentPlayersOnly) return {player, player};
    int slot = static_cast<int>(std::count(presence.begin(), presence.begin() + player, true));
    return {player, slot};
}

PlayerRef PlayerAt(Savegame& save, int player) {
    return PlayerAt(*save.layout, ReadPresence(save), player);
}

std::optional<FieldAddress> AddressOf(const Savegame& save, FieldId id, PlayerRef player) {
    return Locate(*save.layout, id, player.recordSlot);
}

std::int64_t RecordsEnd(Savegame& save) {
    const Layout& layout = *save.layout;
    int records = MaxPlayers;
    if (layout.recordsOfPresentPlayersOnly) {
        // With no presence byte set, the first player's record is still there.
        records = std::max(1, PlayerAt(layout, ReadPresence(save), MaxPlayers).recordSlot);
    }
    return layout.recordsStart + static_cast<std::int64_t>(records) * layout.playerStride;
}

std::optional<std::int64_t> BodyHealthAddress(Savegame& save, PlayerRef player) {
    if (!save.layout->hasBodies) return std::nullopt;
    return LocateBodyHealth(save.file, RecordsEnd(save), player.index);
}

}  // namespace talviron
