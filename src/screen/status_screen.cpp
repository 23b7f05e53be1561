#include "screen/status_screen.hpp"

#include <string>
#include <utility>

#include "screen/row_values.hpp"
#include "screen/status_rows.hpp"

namespace talviron {
namespace {

constexpr int HeaderValueColumn = 55;

struct FixedText {
    int column;
    int row;
    Colour colour;
    const char* text;
};

constexpr FixedText HeaderTexts[] = {
    {0, 0, LightGrey, "TALVIRON v1.2d-Quarnwell"},
    {49, 0, Green, "File:"},
    {50, 1, Green, "Ver:"},
    {44, 2, Green, "Game Desc:"},
    {50, 4, Green, "Map:"},
    {46, 5, Green, "Episode:"},
    {48, 6, Green, "Skill:"},
    {47, 8, Green, "Player:"},
    {57, 8, Green, "of"},
};

void DrawFixedTexts(ProgramState& state) {
    Console& console = state.console;
    for (const FixedText& t : HeaderTexts) console.PutText(t.column, t.row, t.colour, t.text);
    auto headings = StatusHeadings();
    auto heading = headings.begin();
    for (const StatusRow& row : AllStatusRows()) {
        for (; heading != headings.end() && heading->row < row.row; ++heading) {
            console.PutText(0, heading->row, DarkGrey, heading->text);
        }
        if (FindStatusRow(*state.layout, row.row)) {
            console.PutText(2, row.row, row.labelColour, row.label);
        }
    }
}

void DrawHeaderValues(ProgramState& state) {
    Console& console = state.console;
    auto put = [&](int row, const std::string& text, int column = HeaderValueColumn) {
        console.PutText(column, row, LightGreen, text);
    };
    put(0, state.fileName);
    put(2, ReadTextField(state, FieldId::Description));
    put(1, ReadTextField(state, FieldId::Version));
    put(5, EpisodeText(state));
    put(4, ReadNumberField(state, FieldId::Map).text);
    put(6, SkillText(state));
    put(8, std::to_string(state.currentPlayer + 1));
    put(8, std::to_string(state.lastPlayer + 1), 60);
}

// Records the cheat flags as shown, for the cheat editor.
void NoteCheatFlag(ProgramState& state, const StatusRow& row, const RowValue& v) {
    bool& flag = row.bit == 1   ? state.noClipOn
                 : row.bit == 2 ? state.godModeOn
                                : state.slowMotionOn;
    flag = v.ok && v.value != 0;
}

void DrawPlayerValues(ProgramState& state) {
    for (const StatusRow& row : AllStatusRows()) {
        if (!FindStatusRow(*state.layout, row.row)) continue;
        // The cheat field is read once per row, as each row stands for itself.
        RowValue v = ReadRowValue(state, row);
        if (row.shown == Shown::CheatBit) NoteCheatFlag(state, row, v);
        state.console.PutText(ValueColumn, row.row, row.valueColour, RowValueText(row, v));
    }
}

// A failure of the file comes first; then what the last command has to say;
// then a version the program does not know.
// One row: a long file name gives way to the reason, keeping its end.
std::string FitFailure(const std::string& failure, const std::string& path) {
    constexpr std::size_t Width = ScreenColumns - 1;
    if (failure.size() <= Width || failure.compare(0, path.size(), path) != 0) return failure;
    std::string reason = failure.substr(path.size());
    if (reason.size() + 4 > Width) return failure;
    std::size_t keep = Width - reason.size() - 3;
    return "..." + path.substr(path.size() - keep) + reason;
}

void DrawNotice(ProgramState& state) {
    auto failure = state.file.TakeFailure();
    if (failure) failure = FitFailure(*failure, state.file.Path());
    auto notice = std::exchange(state.notice, std::nullopt);
    auto put = [&](Colour colour, const std::string& text) {
        state.console.PutText(0, NoticeRow, colour, text.substr(0, ScreenColumns - 1));
    };
    if (failure) {
        put(LightRed, *failure);
    } else if (notice) {
        put(Yellow, *notice);
    } else if (state.versionUnrecognised) {
        put(Yellow, "Unrecognised savegame version: showing the classic layout.");
    }
}

}  // namespace

void DrawStatusScreen(ProgramState& state) {
    // What the last command wrote is on the disk before the screen shows it.
    state.file.Flush();
    state.console.ClearScreen();
    DrawFixedTexts(state);
    DrawHeaderValues(state);
    DrawPlayerValues(state);
    DrawNotice(state);
}

}  // namespace talviron
