#pragma once

#include "control/program_state.hpp"

namespace talviron {

constexpr int CommandRow = 48;

// The top-level menu on row 48: waits for one key and runs its command.
void CommandPrompt(ProgramState& state);

// P: the next player of the save, wrapping to the first.
void NextPlayer(ProgramState& state);

}  // namespace talviron
