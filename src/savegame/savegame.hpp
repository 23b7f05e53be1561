#pragma once

// The open savegame and its layout: the questions about the file that the
// screen, the editors and the scripting options ask — which players are in
// it, where a player's record and body are, where the records end.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "savegame/detect.hpp"
#include "savegame/fields.hpp"
#include "savegame/layout.hpp"
#include "savegame/save_file.hpp"

namespace talviron {

struct Savegame {
    SaveFile& file;
    const Layout* layout = &ClassicLayout;
    Anchors anchors{.afterWads = 0, .recordsStart = 50};
    // Why nothing may be written, when the format forbids it.
    std::optional<std::string> readOnly{};
    // ShownOnly: what is shown is judged, not whether a write may be made.
    Judgement judgement = Judgement::Writable;
};

// Chooses the layout by the file's own bytes.
void DetectLayout(Savegame& save);

// Which presence bytes are set.
using Presence = std::array<bool, MaxPlayers>;
Presence ReadPresence(Savegame& save);

// A player and the record that holds their values.
struct PlayerRef {
    int index = 0;
    int recordSlot = 0;
};

// Where only present players have records, player's record is the one after
// those of the present players before it; otherwise the player index itself.
PlayerRef PlayerAt(const Layout& layout, const Presence& presence, int player);
PlayerRef PlayerAt(Savegame& save, int player);

// The field of player (or the header) in the file, if the layout has it.
std::optional<FieldAddress> AddressOf(const Savegame& save, FieldId id, PlayerRef player = {});

// Where the players' records end: the map data follows.
std::int64_t RecordsEnd(Savegame& save);

// The file position of player's body (the start of its map object), if
// the layout has bodies and the body is found.
std::optional<std::int64_t> BodyAddress(Savegame& save, PlayerRef player);

// The file position of the health of player's body, if the layout has
// bodies and the body is found.
std::optional<std::int64_t> BodyHealthAddress(Savegame& save, PlayerRef player);

// Where the body stands: x, y, z in 16.16 fixed point, the angle as the
// game's 32-bit fraction of a turn.
struct BodyPosition {
    std::int32_t x;
    std::int32_t y;
    std::int32_t z;
    std::uint32_t angle;
};
std::optional<BodyPosition> ReadBodyPosition(Savegame& save, PlayerRef player);

// The WADs the save names: the one its map comes from (Crispy Doom), or
// the header's list of the WADs loaded, by their file names.
std::vector<std::string> WadNames(Savegame& save);
// The same WADs as the save writes them: with the folders the header's
// list gives.
std::vector<std::string> WadPaths(Savegame& save);

}  // namespace talviron
