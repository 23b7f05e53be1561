#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "savegame/layout.hpp"
#include "session/colours.hpp"

namespace talviron {

// What Space does on the row in the field menu.
enum class Editor { Count, FlagByte, TimedPower, CheatBit, Skill };

// One row of the player area of the status screen: what it shows and how it
// is edited. The field's kind decides how the value is shown.
struct StatusRow {
    int row;
    const char* label;
    Colour labelColour;
    Colour valueColour;
    FieldId field;
    Editor editor;
    std::optional<FieldId> alsoWritten;  // the ammunition maximum beside its count
    unsigned bit = 0;                    // which bit of the cheat field the row is
};

constexpr int ValueColumn = 22;

// Every row, top to bottom, whatever the layout.
std::span<const StatusRow> AllStatusRows();

// The row on the screen at row, if it is one the layout has.
const StatusRow* FindStatusRow(const Layout& layout, int row);

// True when the layout shows the row: it has the row's field, or the row is
// a player's value a later version of the family holds where it cannot say.
bool LayoutHasRow(const Layout& layout, const StatusRow& row);

// Headings of the groups of rows.
struct Heading {
    int row;
    const char* text;
};
std::span<const Heading> StatusHeadings();

// The names the header gives an episode (1..namedEpisodes of the layout) and a
// skill (0..4); null for a value without a name.
const char* EpisodeName(const Layout& layout, std::int64_t episode);
const char* SkillName(std::int64_t skill);

}  // namespace talviron
