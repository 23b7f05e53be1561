#include "editing/field_editors.hpp"

#include "editing/edit_writes.hpp"
#include "screen/status_screen.hpp"
#include "session/row_values.hpp"

namespace talviron {

const PromptKind& PromptFor(Editor editor) {
    switch (editor) {
        case Editor::Count:
            return CountPrompt;
        case Editor::Skill:
            return SkillPrompt;
        default:
            return YesNoPrompt;
    }
}

namespace {

// The bits the cheat rows stand for.
unsigned CheatRowBits() {
    unsigned bits = 0;
    for (const StatusRow& row : AllStatusRows()) bits |= row.bit;
    return bits;
}

// A three-byte cheat field is rebuilt from the cheat rows' bits, with the
// row's own bit changed, and the rest of its bytes cleared; a port's
// four-byte field keeps the bits it has beyond them. The field is read just
// before the write, so a bit another program set since the screen was drawn
// is kept.
void EditCheatBit(Session& session, unsigned bit, bool yes) {
    auto address = AddressOf(session.save, FieldId::Cheats, session.current);
    if (!address) return;
    NumberRead read = ReadField(session.save.file, *address);
    if (!read.ok) return;
    auto bits = static_cast<std::uint32_t>(read.value);
    if (address->field->width == 3) bits &= CheatRowBits();
    WriteEdit(session, FieldId::Cheats, yes ? bits | bit : bits & ~bit);
}

// A count above its maximum would be cut down by the game; a maximum is
// never lowered, as the game never lowers it.
void RaiseMaximum(Session& session, FieldId maximum, std::uint32_t count) {
    auto address = AddressOf(session.save, maximum, session.current);
    if (!address) return;
    NumberRead read = ReadField(session.save.file, *address);
    if (read.ok && count > read.value) WriteEdit(session, maximum, count);
}

// The game keeps a dead player dead whatever their health (P_DeathThink);
// "use" asks for a rebirth, which in a netgame spawns a fresh player at a
// start and alone loads the map again (G_DoReborn).
void SayWhatTheGameDoesWithTheDead(Session& session, const StatusRow& row) {
    if (row.field != FieldId::Health || !ReadRowValue(session, row).dead) return;
    int players = 0;
    for (bool present : ReadPresence(session.save)) players += present ? 1 : 0;
    session.notice = "Player " + std::to_string(CurrentPlayer(session) + 1) +
                     " is dead, and stays dead whatever the health: \"use\" " +
                     (players > 1 ? "respawns them at a start with 100 health and a pistol."
                                  : "starts the map over.");
}

}  // namespace

void ApplyAnswer(Session& session, const StatusRow& row, std::uint32_t value) {
    switch (row.editor) {
        case Editor::Count:
            WriteEdit(session, row.field, value);
            if (row.alsoWritten) RaiseMaximum(session, *row.alsoWritten, value);
            SayWhatTheGameDoesWithTheDead(session, row);
            break;
        case Editor::FlagByte:
        case Editor::TimedPower:
        case Editor::Skill:
            WriteEdit(session, row.field, value);
            break;
        case Editor::CheatBit:
            EditCheatBit(session, row.bit, value != 0);
            break;
    }
}

void DrawHelpLine(Console& console) {
    console.PutText(
        1, HelpRow, LightGrey,
        " Use <CursorUp>/<CursorDn> to move, Press <Space> to select, <ESC> to finish.");
    console.PutText(7, HelpRow, White, "CursorUp");
    console.PutText(18, HelpRow, White, "CursorDn");
    console.PutText(44, HelpRow, White, "Space");
    console.PutText(63, HelpRow, White, "ESC");
}

void DrawAnswerHelpLine(Console& console) {
    const std::string text =
        " Type the answer, <Enter> to set it, <ESC> to leave the value as it is.";
    console.PutText(1, HelpRow, LightGrey, text + std::string(78 - text.size(), ' '));
    for (const char* word : {"Enter", "ESC"}) {
        console.PutText(1 + static_cast<int>(text.find(word)), HelpRow, White, word);
    }
}

void EditField(Console& console, Session& session, int row) {
    if (const StatusRow* r = FindStatusRow(*session.save.layout, row)) {
        const PromptKind& prompt = PromptFor(r->editor);
        DrawAnswerHelpLine(console);
        console.PutText(PromptColumn, row, White, prompt.text);
        auto typed = console.ReadAnswer();
        Answer answer = typed ? ReadAnswerFor(prompt, *typed) : Answer::Empty();
        if (answer.kind == Answer::Kind::Value) {
            // The answer was typed outside any command: the file may have
            // been replaced meanwhile, so the row is looked up again.
            SessionCommand command(session, true);
            if (const StatusRow* now = FindStatusRow(*session.save.layout, row)) {
                ApplyAnswer(session, *now, answer.value);
            }
        } else if (answer.kind == Answer::Kind::NotUnderstood) {
            console.Bell();
        } else if (answer.kind == Answer::Kind::OutOfRange) {
            console.Bell();
            session.notice = "Not changed: the answer is outside " + RangeText(prompt) + ".";
        }
    }
    DrawStatusScreen(console, session);
    DrawHelpLine(console);
}

}  // namespace talviron
