/*
 * Draws the menu line, reads one key, runs its command and tells the caller whether to go on or
 * quit. M and P run inside a SessionCommand opened here, while C and R wait for more keys first
 * and open their own around the write.
 */
#include "editing/command_prompt.hpp"

#include "editing/field_menu.hpp"
#include "editing/max_values.hpp"
#include "editing/rescue_prompt.hpp"
#include "editing/undo_command.hpp"

namespace talviron {

CommandOutcome CommandPrompt(Console& console, Session& session) {
    console.SetCursorShape();
    console.PutText(11, CommandRow, LightGrey,
                    "<C>hange values, <M>ax Values, Next <P>layer, <Q>uit:");
    console.PutText(12, CommandRow, White, "C");
    console.PutText(29, CommandRow, White, "M");
    console.PutText(48, CommandRow, White, "P");
    console.PutText(58, CommandRow, White, "Q");
    console.PutText(64, CommandRow, White, "");
    console.WaitForKey();
    int code = console.ReadKey();
    if (code == key::Extended) {
        // An extended key arrives as two reads; left unread, its scan code would be taken for the
        // next command's key.
        console.ReadKey();
        return CommandOutcome::Continue;
    }
    if (code >= 'a' && code <= 'z') code -= 'a' - 'A';
    // All a command writes is taken back by one U.
    WriteJournal::Group group(session.save.file.Journal());
    switch (code) {
        case 'C':
            // Several rows can be edited before this returns, and the one group spans them all.
            SelectField(console, session);
            break;
        case 'M': {
            SessionCommand command(session, true);
            MaxValues(session);
            break;
        }
        case 'P': {
            SessionCommand command(session, false);
            NextPlayer(session);
            break;
        }
        case 'U':
            UndoLastCommand(session);
            break;
        case 'R':
            RescuePrompt(console, session);
            break;
        case 'Q':
            return CommandOutcome::Quit;
        default:
            break;
    }
    return CommandOutcome::Continue;
}

}  // namespace talviron
