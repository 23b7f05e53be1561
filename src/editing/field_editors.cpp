#include "editing/field_editors.hpp"

#include "editing/answers.hpp"
#include "editing/player_writes.hpp"
#include "screen/status_rows.hpp"
#include "screen/status_screen.hpp"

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

void EditFlagByte(ProgramState& state, FieldId id, bool yes) {
    WriteByte(state, id, yes ? 1 : 0);
}

// The game counts berserk up from 1, where the other timers count down: a
// berserk timer started at the largest value would carry into the slot's
// fourth byte, which "no" does not clear.
constexpr std::uint32_t BerserkStart = 1;

void EditTimedPower(ProgramState& state, FieldId id, bool yes) {
    std::uint32_t start = id == FieldId::Berserk ? BerserkStart : state.powerDuration;
    WriteCount(state, id, yes ? start : 0);
}

void EditCheatBit(ProgramState& state, unsigned bit, bool yes) {
    (bit == 1 ? state.noClipOn : bit == 2 ? state.godModeOn : state.slowMotionOn) = yes;
    // The field is rebuilt from the three flags: its other bits are cleared.
    std::uint32_t bits =
        (state.noClipOn ? 1u : 0u) + (state.godModeOn ? 2u : 0u) + (state.slowMotionOn ? 4u : 0u);
    WriteCount(state, FieldId::Cheats, bits);
}

void EditCount(ProgramState& state, const StatusRow& row, std::uint32_t value) {
    WriteCount(state, row.field, value);
    if (row.alsoWritten) WriteCount(state, *row.alsoWritten, value);
}

void EditSkill(ProgramState& state, std::uint32_t value) {
    WriteByte(state, FieldId::Skill, static_cast<std::uint8_t>(value));
}

}  // namespace

void ApplyAnswer(ProgramState& state, const StatusRow& row, std::uint32_t value) {
    switch (row.editor) {
        case Editor::Count:
            EditCount(state, row, value);
            break;
        case Editor::FlagByte:
            EditFlagByte(state, row.field, value != 0);
            break;
        case Editor::TimedPower:
            EditTimedPower(state, row.field, value != 0);
            break;
        case Editor::CheatBit:
            EditCheatBit(state, row.bit, value != 0);
            break;
        case Editor::Skill:
            EditSkill(state, value);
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

void EditField(ProgramState& state, int row) {
    if (const StatusRow* r = FindStatusRow(*state.layout, row)) {
        const PromptKind& prompt = PromptFor(r->editor);
        state.console.PutText(PromptColumn, row, White, prompt.text);
        Answer answer = ReadAnswerFor(prompt, state.console.ReadAnswer());
        if (answer.kind == Answer::Kind::Value) {
            ApplyAnswer(state, *r, answer.value);
        } else if (answer.kind == Answer::Kind::NotUnderstood) {
            state.console.Bell();
        }
    }
    DrawStatusScreen(state);
    DrawHelpLine(state.console);
}

}  // namespace talviron
