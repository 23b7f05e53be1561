#pragma once

// --set x=, y=, z=, angle= and position=start: where the player's body
// stands. Every step is checked, and the start found, before anything is
// written.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include "control/command_line.hpp"
#include "savegame/body_position.hpp"
#include "session/row_values.hpp"
#include "session/session.hpp"

namespace talviron {

// x, y, z, angle or position, in any letter case.
bool IsBodyField(const std::string& field);

// The body steps of request, in order (a later one wins), for the current
// player; null when there are none. Throws ScriptError on an answer out of
// range or a start that cannot be found. For position=start, startUsed
// says which map of which WAD the start came from.
std::optional<BodyMove> PlanBodyMove(Session& session, const Request& request, std::ostream& err,
                                     std::string& startUsed);

// "x -192, y -160, z 0, angle 90", or "?" when the body is not found.
std::string PositionText(Session& session);

}  // namespace talviron
