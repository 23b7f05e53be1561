#pragma once

#include "screen/console.hpp"
#include "session/session.hpp"

namespace talviron {

constexpr int CommandRow = 48;

enum class CommandOutcome { Continue, Quit };

// The top-level menu on row 48: waits for one key and runs its command.
CommandOutcome CommandPrompt(Console& console, Session& session);

}  // namespace talviron
