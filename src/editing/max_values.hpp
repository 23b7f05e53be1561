#pragma once

#include "control/program_state.hpp"

namespace talviron {

// M at the command prompt: fills the current player up with fixed values.
void MaxValues(ProgramState& state);

}  // namespace talviron
