#pragma once

#include "control/program_state.hpp"

namespace talviron {

constexpr int HelpRow = 48;
constexpr int PromptColumn = 21;

// Space in the field menu: prompts on the row, reads the answer, writes it
// into the savegame, then redraws the status screen and the help line.
void EditField(ProgramState& state, int row);

// The field menu's help line on row 48.
void DrawHelpLine(Console& console);

}  // namespace talviron
