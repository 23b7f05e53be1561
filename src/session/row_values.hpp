#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "session/session.hpp"
#include "session/status_rows.hpp"

namespace talviron {

// What a row of the status screen shows, read from the file. The status
// screen and the scripting options read rows through here alike.
struct RowValue {
    bool ok = false;
    bool isNumber = false;             // a number; otherwise a flag of 1 or 0
    std::int64_t value = 0;            // the number, or 1 and 0 for a flag
    std::optional<std::int64_t> body;  // the health of the player's body, when found
    // The health row's player is dead: the record says so, or else the
    // body's health (the record's, without a body) is 0 or below.
    bool dead = false;
};

// A header or current player's number field; not ok when the layout has
// no such field.
NumberRead ReadNumberField(Session& session, FieldId id);

// A number as the screen shows it: decimal, or "?" when it could not be read.
std::string NumberText(const NumberRead& read);

// A text field as read, its zero byte included, or "?".
std::string ReadTextField(Session& session, FieldId id);

// The version as the header shows it: the text (or number) and the format.
std::string VersionText(Session& session);

// The map as the game names it ("MAP07", "E1M7", "E1M7 or MAP07" where the
// game is not known), or "?".
std::string MapText(Session& session);
// The episode and the skill as the header shows them: the name, or the
// number (a DOOM II save's episode has no name, nor one of a game not known).
std::string EpisodeText(Session& session);
std::string SkillText(Session& session);

RowValue ReadRowValue(Session& session, const StatusRow& row);

// A 16.16 fixed-point value in map units, as the shortest decimal that
// reads back as the same value ("-192", "-160.5911", "32767.99998").
std::string MapUnitsText(std::int32_t fixed);
// The game's angle (a 32-bit fraction of a turn) in degrees, 0 east and 90
// north, in the same form.
std::string DegreesText(std::uint32_t angle);

// A decimal number of map units as 16.16 fixed point; null when it is not
// a number or lies outside what 16.16 holds (-32768 to 32767.99998, that
// is 32768 less 1/65536).
std::optional<std::int32_t> ParseMapUnits(const std::string& text);
// Degrees 0 to 360 (0 east, 90 north) as the game's fraction of a turn.
std::optional<std::uint32_t> ParseDegrees(const std::string& text);

// As the screen writes it: the number (with the body's health where it
// differs, and "dead" for a dead player: "0 (body -4, dead)"), "Y" or "N",
// or "?" when the file could not be read.
std::string RowValueText(const RowValue& value);

}  // namespace talviron
