#include "session/session.hpp"

namespace talviron {
namespace {

// Null when it cannot be read: a file gone for a moment keeps its layout.
std::optional<std::string> VersionText(Session& session) {
    auto address = Locate(ClassicLayout, FieldId::Version, 0);
    if (!address) return std::nullopt;
    TextRead read = ReadFieldText(session.save.file, *address);
    if (!read.ok) return std::nullopt;
    return read.text;
}

// Detects the layout and selects keep when the save still has that player,
// otherwise the first player it shows.
void Detect(Session& session, int keep) {
    session.version = VersionText(session).value_or("");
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

std::size_t TextWidth(const Layout& layout, const Field& field) {
    if (field.width > 0) return static_cast<std::size_t>(field.width);
    // Until the layouts give their texts a width: the header is shared, and
    // DOOM 1.9 keeps its description to the 24 bytes before the version.
    constexpr std::size_t Doom19Description = 24;
    if (&layout == &Doom19Layout && field.id == FieldId::Description) return Doom19Description;
    return MaxTextLength;
}

void StartSession(Session& session) {
    Detect(session, -1);
}

bool RefreshSession(Session& session) {
    auto replaced = session.save.file.TakeReplaced();
    if (replaced) session.notice = *replaced;
    auto version = VersionText(session);
    if (!version) return false;
    if (session.save.file.Generation() == session.generation && *version == session.version) {
        return false;
    }
    Detect(session, CurrentPlayer(session));
    return true;
}

SessionCommand::SessionCommand(Session& session, bool willWrite)
    : command_(session.save.file, willWrite) {
    if (command_.Ok()) RefreshSession(session);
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
