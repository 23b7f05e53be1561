/*
 * Answers questions about an open savegame from its layout, its anchors and bytes read from the
 * file at each call. DetectLayout fills in the layout, anchors and read-only reason that the other
 * functions rely on, so it runs first, and again once another file is found at the name. Presence
 * bytes lead to a player's record slot and so to a field's address; the end of the records and the
 * end marker bound the search for bodies.
 */
#include "savegame/savegame.hpp"

#include <algorithm>

#include "savegame/detect.hpp"
#include "savegame/file_reads.hpp"
#include "savegame/player_body.hpp"
#include "savegame/record_check.hpp"

namespace talviron {
namespace {

// Gives nothing when the layout has no body rule, the marker is not found or the stretch to search
// exceeds LargestBodySearch. The result is picked by player index, not by record slot.
std::optional<std::int64_t> BodyObject(Savegame& save, PlayerRef player) {
    const BodyRule* rule = save.layout->body;
    if (rule == nullptr) return std::nullopt;
    auto marker = EndMarkerOf(save.file, *save.layout);
    if (!marker || *marker - RecordsEnd(save) > LargestBodySearch) return std::nullopt;
    PlayerObjects objects = FindPlayerObjects(save.file, *rule, RecordsEnd(save), *marker);
    return objects.body[static_cast<std::size_t>(player.index)];
}

}  // namespace

void DetectLayout(Savegame& save) {
    Detection detection = DetectLayout(save.file, save.judgement);
    save.layout = detection.layout;
    save.anchors = detection.anchors;
    save.readOnly = detection.readOnly;
    // A reason from the format takes precedence; the file's permissions are considered only when
    // detection gave none.
    if (!save.readOnly && save.file.NotWritable()) {
        save.readOnly =
            "Read-only: the file may not be written (" + *save.file.NotWritable() + ").";
    }
}

Presence ReadPresence(Savegame& save) {
    return PlayersInGame(save.file, *save.layout, save.anchors);
}

PlayerRef PlayerAt(const Layout& layout, const Presence& presence, int player) {
    if (!layout.recordsOfPresentPlayersOnly) return {player, player};
    // With players 0 and 2 present, player 2 gets slot 1. Absent player 1 gets slot 1 too, so
    // check presence before using it. Passing MaxPlayers counts all present players, as RecordsEnd
    // does.
    int slot = static_cast<int>(std::count(presence.begin(), presence.begin() + player, true));
    return {player, slot};
}

PlayerRef PlayerAt(Savegame& save, int player) {
    return PlayerAt(*save.layout, ReadPresence(save), player);
}

std::optional<FieldAddress> AddressOf(const Savegame& save, FieldId id, PlayerRef player) {
    return Locate(*save.layout, save.anchors, id, player.recordSlot);
}

std::int64_t RecordsEnd(Savegame& save) {
    const Layout& layout = *save.layout;
    int records = MaxPlayers;
    if (layout.recordsOfPresentPlayersOnly) {
        // With no presence byte set, the first player's record is still there.
        records = std::max(1, PlayerAt(layout, ReadPresence(save), MaxPlayers).recordSlot);
    }
    return RecordsEndOf(layout, save.anchors, records);
}

std::optional<std::int64_t> BodyAddress(Savegame& save, PlayerRef player) {
    return BodyObject(save, player);
}

std::optional<std::int64_t> BodyHealthAddress(Savegame& save, PlayerRef player) {
    auto object = BodyObject(save, player);
    if (!object) return std::nullopt;
    return *object + save.layout->body->health;
}

std::optional<BodyPosition> ReadBodyPosition(Savegame& save, PlayerRef player) {
    auto object = BodyObject(save, player);
    if (!object) return std::nullopt;
    const BodyRule& rule = *save.layout->body;
    auto x = ReadI32(save.file, *object + rule.x);
    auto y = ReadI32(save.file, *object + rule.y);
    auto z = ReadI32(save.file, *object + rule.z);
    auto angle = ReadU32(save.file, *object + rule.angle);
    // One failed read discards the whole position, so no partial one is returned.
    if (!x || !y || !z || !angle) return std::nullopt;
    return BodyPosition{*x, *y, *z, *angle};
}

std::vector<std::string> WadNames(Savegame& save) {
    std::vector<std::string> names = WadPaths(save);
    // Without a slash, npos + 1 wraps to 0 and the whole name is kept.
    for (std::string& name : names) name = name.substr(name.find_last_of('/') + 1);
    return names;
}

std::vector<std::string> WadPaths(Savegame& save) {
    const Layout& layout = *save.layout;
    if (layout.mapWad != nullptr) {
        if (auto wad = layout.mapWad(save.file)) return {*wad};
        return {};
    }
    // The second test keeps the length below from going negative and turning into a huge size_t.
    if (layout.wadListAt == 0 || save.anchors.afterWads <= layout.wadListAt) return {};
    std::string list =
        ReadString(save.file, layout.wadListAt,
                   static_cast<std::size_t>(save.anchors.afterWads - 1 - layout.wadListAt));
    std::vector<std::string> names;
    for (std::size_t start = 0; start < list.size();) {
        // A last path without a newline ends at the list's size; empty entries are skipped, so
        // "a\n\nb" gives a and b.
        std::size_t end = std::min(list.find('\n', start), list.size());
        std::string path = list.substr(start, end - start);
        if (!path.empty()) names.push_back(path);
        start = end + 1;
    }
    return names;
}

}  // namespace talviron
