#include "session/session.hpp"

#include <array>
#include <string>

#include "session/intermission.hpp"

namespace talviron {
namespace {

// The bytes every format keeps its version in (a text, or DSDA-Doom's
// number); null when they cannot be read or the file is too short to hold
// them: a file gone or cut for a moment keeps its layout.
std::optional<std::string> VersionBytes(Session& session) {
    constexpr std::int64_t VersionAt = 24;
    constexpr std::size_t VersionSize = 16;
    std::array<std::uint8_t, VersionSize> bytes{};
    std::size_t inFile = 0;
    if (!session.save.file.Read(VersionAt, bytes, &inFile) || inFile < bytes.size()) {
        return std::nullopt;
    }
    return std::string(bytes.begin(), bytes.end());
}

// Detects the layout and selects keep when the save still has that player,
// otherwise the first player it shows.
void Detect(Session& session, int keep) {
    session.version = VersionBytes(session).value_or("");
    DetectLayout(session.save);
    Presence presence = ReadPresence(session.save);
    session.lastPlayer = 0;
    int first = -1;
    for (int p = 0; p < MaxPlayers; ++p) {
        if (!presence[static_cast<std::size_t>(p)]) continue;
        session.lastPlayer = p;
        if (first < 0) first = p;
    }
    // Where only present players have records, start with the first of them.
    bool presentOnly = session.save.layout->recordsOfPresentPlayersOnly;
    bool kept = keep >= 0 && (presentOnly ? presence[static_cast<std::size_t>(keep)]
                                          : keep <= session.lastPlayer);
    SelectPlayer(session, kept ? keep : presentOnly && first >= 0 ? first : 0);
    // After the reads: outside a command each of them may find a new file.
    session.generation = session.save.file.Generation();
}

}  // namespace

void StartSession(Session& session) {
    Detect(session, -1);
    session.started = true;
}

bool RefreshSession(Session& session) {
    auto replaced = session.save.file.TakeReplaced();
    if (replaced) session.notice = *replaced;
    auto version = VersionBytes(session);
    if (!version) return false;
    if (session.save.file.Generation() == session.generation && *version == session.version) {
        return false;
    }
    Detect(session, CurrentPlayer(session));
    return true;
}

SessionCommand::SessionCommand(Session& session, bool willWrite)
    : command_(session.save.file, willWrite) {
    if (!command_.Ok()) return;
    if (session.started) {
        RefreshSession(session);
    } else {
        StartSession(session);
        // A WAD given with --wad that gives no map is said from the start:
        // the map's name and totals go without it.
        if (!session.wads.empty() && !session.notice) {
            std::string why = WhyNoMapAtHand(session);
            if (!why.empty()) session.notice = "The WAD given was not used: " + why + ".";
        }
    }
}

void SelectPlayer(Session& session, int player) {
    session.current = PlayerAt(session.save, player);
}

void NextPlayer(Session& session) {
    int player = CurrentPlayer(session);
    if (session.save.layout->recordsOfPresentPlayersOnly) {
        // Absent players have no record to show.
        Presence presence = ReadPresence(session.save);
        for (int step = 1; step <= MaxPlayers; ++step) {
            int next = (player + step) % MaxPlayers;
            if (presence[static_cast<std::size_t>(next)]) {
                player = next;
                break;
            }
        }
    } else if (++player > session.lastPlayer) {
        player = 0;
    }
    SelectPlayer(session, player);
}

}  // namespace talviron
