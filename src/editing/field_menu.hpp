#pragma once

#include <vector>

#include "screen/console.hpp"
#include "session/session.hpp"

namespace talviron {

// The rows the marker stops on, top to bottom: every editable row the
// layout has.
std::vector<int> MenuStops(const Layout& layout);

// C at the command prompt: move the ">>" marker with the arrow keys, Space
// edits the row, Escape ends.
void SelectField(Console& console, Session& session);

}  // namespace talviron
