#pragma once

#include <vector>

#include "control/program_state.hpp"

namespace talviron {

// The rows the marker stops on, top to bottom: every editable row the
// layout has.
std::vector<int> MenuStops(const Layout& layout);

// C at the command prompt: move the ">>" marker with the arrow keys, Space
// edits the row, Escape ends.
void SelectField(ProgramState& state);

}  // namespace talviron
