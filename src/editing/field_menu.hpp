#pragma once

#include <vector>

#include "screen/console.hpp"
#include "session/session.hpp"

namespace talviron {

// The rows the marker stops on, top to bottom: every editable row the
// layout has.
std::vector<int> MenuStops(const Layout& layout);

// PgDn and PgUp: the stop (an index into stops) that begins the next
// section of rows under their headings, or this section (the one before,
// when the marker is already on its first row).
int SectionStop(const std::vector<int>& stops, int selected, bool down);

// C at the command prompt: move the ">>" marker with the arrow keys, Home
// and End (first and last row), PgUp and PgDn (a section); Space edits the
// row, Escape ends.
void SelectField(Console& console, Session& session);

}  // namespace talviron
