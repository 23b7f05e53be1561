#pragma once

#include <cstdint>

#include "control/program_state.hpp"

namespace talviron {

// Writes a three-byte count of the current player (or the header), with the
// writes that must go with it. False when a write failed.
bool WriteCount(ProgramState& state, FieldId id, std::uint32_t value);

// Writes one byte of a field of the current player (or the header).
bool WriteByte(ProgramState& state, FieldId id, std::uint8_t value);

}  // namespace talviron
