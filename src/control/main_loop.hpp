#pragma once

#include "control/program_state.hpp"

namespace talviron {

// Status screen, then one command, until Q.
void RunMainLoop(ProgramState& state);

}  // namespace talviron
