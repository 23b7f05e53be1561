#pragma once

#include "screen/console.hpp"
#include "session/session.hpp"

namespace talviron {

constexpr int NoticeRow = 46;

// Clears the screen and draws the whole savegame view, every value read
// afresh from the file.
void DrawStatusScreen(Console& console, Session& session);

}  // namespace talviron
