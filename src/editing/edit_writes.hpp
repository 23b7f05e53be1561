#pragma once

#include <cstdint>

#include "session/session.hpp"

namespace talviron {

// Writes a value of the current player (or the header) as the editors do:
// a power's 1 is a yes, which starts its timer. A body that was not found
// becomes the session's notice.
void WriteEdit(Session& session, FieldId id, std::uint32_t value);

}  // namespace talviron
