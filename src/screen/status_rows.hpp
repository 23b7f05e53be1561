#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "savegame/layout.hpp"
#include "screen/colours.hpp"

namespace talviron {

// How a row shows its field.
enum class Shown { Number, Flag, CheatBit };

// What Space does on the row in the field menu.
enum class Editor { Count, FlagByte, TimedPower, CheatBit, Skill };

// One row of the player area of the status screen: what it shows and how it
// is edited.
struct StatusRow {
    int row;
    const char* label;
    Colour labelColour;
    Colour valueColour;
    FieldId field;
    Shown shown;
    Editor editor;
    std::optional<FieldId> alsoWritten;  // the ammunition maximum beside its count
    unsigned bit = 0;                    // for the cheat rows
};

constexpr int ValueColumn = 22;

// Every row, top to bottom, whatever the layout.
std::span<const StatusRow> AllStatusRows();

// The row on the screen at row, if it is one the layout has.
const StatusRow* FindStatusRow(const Layout& layout, int row);

// Headings of the groups of rows.
struct Heading {
    int row;
    const char* text;
};
std::span<const Heading> StatusHeadings();

// The names the header gives an episode (1..namedEpisodes of the layout) and a
// skill (0..4); null for a value without a name.
const char* EpisodeName(const Layout& layout, std::uint32_t episode);
const char* SkillName(std::uint32_t skill);

}  // namespace talviron
