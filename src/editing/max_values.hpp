#pragma once

#include "session/session.hpp"

namespace talviron {

// M at the command prompt: fills the current player up with fixed values.
void MaxValues(Session& session);

}  // namespace talviron
