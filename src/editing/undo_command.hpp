#pragma once

#include "session/session.hpp"

namespace talviron {

// U at the command prompt: the last command's writes taken back, saying on
// the notice row what was done.
void UndoLastCommand(Session& session);

}  // namespace talviron
