/*
 * Takes back the last command's writes and turns the result into the session's notice. UndoLast is
 * given the file alone, so which player is current now plays no part.
 */
#include "editing/undo_command.hpp"

namespace talviron {

void UndoLastCommand(Session& session) {
    switch (UndoLast(session.save.file)) {
        case UndoResult::Undone:
            session.notice = "Undone: the bytes the last command wrote are as they were.";
            break;
        case UndoResult::Nothing:
            session.notice = "Nothing to undo.";
            break;
        case UndoResult::Changed:
            session.notice = "Not undone: another program has changed those bytes since.";
            break;
        case UndoResult::Failed:
            break;  // the file's failure is the notice
    }
}

}  // namespace talviron
