#pragma once

// --print and --json: the status screen's values for the chosen players.

#include <iosfwd>
#include <vector>

#include "session/session.hpp"
#include "session/status_rows.hpp"

namespace talviron {

// The rows of a player's part of the screen that the layout has, top to
// bottom; unknownToo: with the rows of values a later version holds where
// the program cannot say.
std::vector<const StatusRow*> PlayerRows(const Layout& layout, bool unknownToo);

// One "Label: value" a line, the header first.
void PrintValues(Session& session, const std::vector<int>& players, std::ostream& out);

// The same as one JSON object.
void PrintJson(Session& session, const std::vector<int>& players, std::ostream& out);

}  // namespace talviron
