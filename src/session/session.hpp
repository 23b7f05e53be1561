#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "savegame/map_geometry.hpp"
#include "savegame/savegame.hpp"

namespace talviron {

// Everything the program keeps between keys. Values on screen are not kept:
// they are read from the file on every draw.
struct Session {
    Savegame save;
    std::string fileName;
    PlayerRef current{};  // the player shown and edited
    int lastPlayer = 0;   // the highest index whose presence byte is set
    // What a yes answer on a timed power writes: the rest of any session.
    std::uint32_t powerDuration = Max24;
    // Shown on the next draw, after any failure of the file.
    std::optional<std::string> notice{};
    // What the layout was detected from: another file at the name or another
    // version text means the positions are stale.
    std::uint64_t generation = 0;
    std::string version{};
    // The WADs given on the command line (--wad): the map is read from them.
    std::vector<std::string> wads{};
    // The save's map, read from its WADs once: kept while the WADs, the
    // map's name and the file stay the same.
    struct MapCache {
        std::string key{};
        std::optional<MapData> map{};
        std::string why{};  // without a map: why its load failed
    } mapCache{};
    bool started = false;  // StartSession has detected the layout
};

// Detects the layout and selects the first player the save shows.
void StartSession(Session& session);

// At the start of a command or redraw: when the file was replaced under its
// name or its version text changed, detects the layout again and re-derives
// the record, keeping the current player while the save still has them. The
// replacement notice becomes the session's notice. True when it re-detected.
bool RefreshSession(Session& session);

// One command's scope: every read and write of it through one descriptor
// under the file's lock, the positions checked afresh first (the session
// started first, when it has not been yet: so the first redraw detects the
// layout with the same reads it draws from).
class SessionCommand {
  public:
    SessionCommand(Session& session, bool willWrite);
    SessionCommand(const SessionCommand&) = delete;
    SessionCommand& operator=(const SessionCommand&) = delete;

  private:
    SaveFile::Command command_;
};

// The one place a player is selected.
void SelectPlayer(Session& session, int player);

// P: the next player of the save, wrapping to the first.
void NextPlayer(Session& session);

// The player index shown as "Player: N of M".
inline int CurrentPlayer(const Session& session) {
    return session.current.index;
}

}  // namespace talviron
