#pragma once

#include "screen/console.hpp"
#include "session/session.hpp"

namespace talviron {

// R at the command prompt: asks Y/N, then moves the current player's body
// to their start as --set position=start does (the WADs the save names, or
// its folder's IWAD); what happened becomes the session's notice.
void RescuePrompt(Console& console, Session& session);

}  // namespace talviron
