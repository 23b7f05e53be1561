#pragma once

#include <iosfwd>

#include "control/command_line.hpp"
#include "session/session.hpp"

namespace talviron {

// --set and --max on player: every step is checked before anything is
// written; then each change is printed as "Label: old -> new". Returns the
// exit status; throws ScriptError when a step is refused.
int RunEdits(Session& session, const Request& request, int player, std::ostream& out,
             std::ostream& err);

}  // namespace talviron
