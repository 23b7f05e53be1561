#include "editing/edit_writes.hpp"

#include "savegame/player_writes.hpp"

namespace talviron {
namespace {

// The game counts berserk up from 1, where the other timers count down: a
// berserk timer started at the largest value would carry into the slot's
// fourth byte, which "no" does not clear.
constexpr std::uint32_t BerserkStart = 1;

}  // namespace

void WriteEdit(Session& session, FieldId id, std::uint32_t value) {
    const Field* field = FindField(*session.save.layout, id);
    if (field == nullptr) {
        // A row shown without a field: a later version's value, never written.
        if (session.save.readOnly) session.notice = *session.save.readOnly;
        return;
    }
    if (field->kind == FieldKind::Power && value != 0) {
        value = id == FieldId::Berserk ? BerserkStart : session.powerDuration;
    }
    switch (WriteValue(session.save, session.current, id, value)) {
        case WriteResult::BodyNotFound:
            // A notice already there (the file was replaced) says more.
            if (!session.notice) {
                session.notice = "The player's body was not found: the game keeps its own health.";
            }
            break;
        case WriteResult::ReadOnly:
            session.notice = *session.save.readOnly;
            break;
        default:
            break;
    }
}

}  // namespace talviron
