#include "editing/rescue_prompt.hpp"

#include <new>
#include <optional>
#include <string>

#include "editing/command_prompt.hpp"
#include "savegame/player_start.hpp"
#include "savegame/wad_search.hpp"

namespace talviron {

void RescuePrompt(Console& console, Session& session) {
    std::string question = "Move the player to their start? (Y/N)";
    console.PutText(0, CommandRow, LightGrey, question + std::string(79 - question.size(), ' '));
    console.PutText(static_cast<int>(question.size()) + 1, CommandRow, White, "");
    console.WaitForKey();
    int code = console.ReadKey();
    if (code == key::Extended) {
        console.ReadKey();
        return;
    }
    if (code != 'Y' && code != 'y') return;
    // The answer was awaited outside any command: the file may have been
    // replaced meanwhile, so the command re-detects it before reading and
    // holds the lock until the body is written.
    SessionCommand command(session, true);
    auto wads = ChooseWads(session.save, session.fileName, session.wads);
    if (!wads) {
        session.notice = "Not moved: " + wads.Reason();
        return;
    }
    Game game = KnowGame(session.save, session.fileName, session.wads).game;
    std::optional<Result<StartFound>> start;
    try {
        start.emplace(FindStart(session.save, session.current, wads->paths, game));
    } catch (const std::bad_alloc&) {
        // WADs too large to hold end this rescue, not the session.
        session.notice = "Not moved: not enough memory to read the WADs.";
        return;
    }
    if (!*start) {
        session.notice = "Not moved: " + start->Reason();
        return;
    }
    const StartFound& found = **start;
    switch (MoveBody(session.save, session.current, found.move)) {
        case MoveResult::Written:
            session.notice = "Moved to the start of " + found.map + " in " + found.wad + " (" +
                             wads->from + (found.note.empty() ? "" : "; " + found.note) + ").";
            break;
        case MoveResult::NoBody:
            session.notice = "The player's body was not found: not moved.";
            break;
        case MoveResult::ReadOnly:
            session.notice = *session.save.readOnly;
            break;
        case MoveResult::Failed:
            break;  // the file's failure is shown
    }
}

}  // namespace talviron
