#pragma once

#include "control/program_state.hpp"

namespace talviron {

constexpr int NoticeRow = 46;

// Clears the screen and draws the whole savegame view, every value read
// afresh from the file. Records the cheat flags as shown.
void DrawStatusScreen(ProgramState& state);

}  // namespace talviron
