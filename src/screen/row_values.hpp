#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "control/program_state.hpp"
#include "screen/status_rows.hpp"

namespace talviron {

// What a row of the status screen shows, read from the file. The status
// screen and the scripting options read rows through here alike.
struct RowValue {
    bool ok = false;
    std::uint32_t value = 0;            // the number, or 1 and 0 for a flag
    std::optional<std::uint32_t> body;  // the health of the player's body, when found
};

// A header or player number field: a byte, or three bytes.
NumberRead ReadNumberField(ProgramState& state, FieldId id);

// A text field as read, its zero byte included, or "?".
std::string ReadTextField(ProgramState& state, FieldId id);

// The episode and the skill as the header shows them: the name, or the number.
std::string EpisodeText(ProgramState& state);
std::string SkillText(ProgramState& state);

RowValue ReadRowValue(ProgramState& state, const StatusRow& row);

// As the screen writes it: the number (with the body's health where it
// differs), "Y" or "N", or "?" when the file could not be read.
std::string RowValueText(const StatusRow& row, const RowValue& value);

}  // namespace talviron
