#include "session/session.hpp"

namespace talviron {

void StartSession(Session& session) {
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
    SelectPlayer(session, presentOnly && first >= 0 ? first : 0);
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
