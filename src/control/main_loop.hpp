#pragma once

#include "screen/console.hpp"
#include "session/session.hpp"

namespace talviron {

// Status screen, then one command, until Q.
void RunMainLoop(Console& console, Session& session);

}  // namespace talviron
