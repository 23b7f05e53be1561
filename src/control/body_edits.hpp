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
#include "session/session.hpp"

namespace talviron {

// x, y, z, angle or position, in any letter case.
bool IsBodyField(const std::string& field);

// A decimal number of map units as 16.16 fixed point; null when it is not
// a number or lies outside what 16.16 holds (-32768 to 32767.99998).
std::optional<std::int32_t> ParseMapUnits(const std::string& text);
// Degrees 0 to 360 (0 east, 90 north) as the game's fraction of a turn.
std::optional<std::uint32_t> ParseDegrees(const std::string& text);

// The body steps of request, in order (a later one wins), for the current
// player; null when there are none. Throws ScriptError on an answer out of
// range or a start that cannot be found.
std::optional<BodyMove> PlanBodyMove(Session& session, const Request& request, std::ostream& err);

// "x -192, y -160, z 0, angle 90", or "?" when the body is not found.
std::string PositionText(Session& session);

}  // namespace talviron
