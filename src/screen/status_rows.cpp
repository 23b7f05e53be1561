/*
 * Holds the fixed tables behind the player area of the status screen and the lookups into them.
 * Drawing code walks all rows through a span and leaves out those the layout lacks, while
 * FindStatusRow goes from a screen row back to its entry and makes the same kind of check itself.
 * Episode and skill numbers are turned into names by bounds-checked tables. Nothing here changes
 * after start, so the spans and pointers handed out stay valid for the whole run.
 */
#include "screen/status_rows.hpp"

#include <iterator>

namespace talviron {
namespace {

using F = FieldId;

// Keep the entries in ascending row order, each row number once: DrawFixedTexts merges them with
// the headings in one pass, and FindStatusRow stops at the first match. Each label is 20
// characters and is drawn from column 2, so it ends just before ValueColumn, 22. The three cheat
// rows share one field and differ by their bit, 1, 2 or 4; their empty braces are needed to reach
// that last member.
const StatusRow Rows[] = {
    {4, "  Health          : ", Blue, LightBlue, F::Health, Shown::Number, Editor::Count, {}},
    {5, "  Armor           : ", Blue, LightBlue, F::Armor, Shown::Number, Editor::Count, {}},
    {8, "  Pistol          : ", Cyan, LightCyan, F::Pistol, Shown::Flag, Editor::FlagByte, {}},
    {9, "  Shotgun         : ", Cyan, LightCyan, F::Shotgun, Shown::Flag, Editor::FlagByte, {}},
    {10, "  Machine Gun     : ", Cyan, LightCyan, F::Chaingun, Shown::Flag, Editor::FlagByte, {}},
    {11,
     "  Rocket Launcher : ",
     Cyan,
     LightCyan,
     F::RocketLauncher,
     Shown::Flag,
     Editor::FlagByte,
     {}},
    {12, "  Plasma Gun      : ", Cyan, LightCyan, F::PlasmaGun, Shown::Flag, Editor::FlagByte, {}},
    {13, "  BFG 9000        : ", Cyan, LightCyan, F::Bfg9000, Shown::Flag, Editor::FlagByte, {}},
    {14, "  Chainsaw        : ", Cyan, LightCyan, F::Chainsaw, Shown::Flag, Editor::FlagByte, {}},
    {15,
     "  Super Shotgun   : ",
     Cyan,
     LightCyan,
     F::SuperShotgun,
     Shown::Flag,
     Editor::FlagByte,
     {}},
    {17, "  Bullets         : ", Red, LightRed, F::Bullets, Shown::Number, Editor::Count,
     F::BulletsMax},
    {18, "  Shells          : ", Red, LightRed, F::Shells, Shown::Number, Editor::Count,
     F::ShellsMax},
    {19, "  Rockets         : ", Red, LightRed, F::Rockets, Shown::Number, Editor::Count,
     F::RocketsMax},
    {20, "  Cells           : ", Red, LightRed, F::Cells, Shown::Number, Editor::Count,
     F::CellsMax},
    {23,
     "  Blue Card Key   : ",
     Magenta,
     LightMagenta,
     F::BlueCard,
     Shown::Flag,
     Editor::FlagByte,
     {}},
    {24,
     "  Yellow Card Key : ",
     Magenta,
     LightMagenta,
     F::YellowCard,
     Shown::Flag,
     Editor::FlagByte,
     {}},
    {25,
     "  Red Card Key    : ",
     Magenta,
     LightMagenta,
     F::RedCard,
     Shown::Flag,
     Editor::FlagByte,
     {}},
    {26,
     "  Blue Skull Key  : ",
     Magenta,
     LightMagenta,
     F::BlueSkull,
     Shown::Flag,
     Editor::FlagByte,
     {}},
    {27,
     "  Yellow Skull Key: ",
     Magenta,
     LightMagenta,
     F::YellowSkull,
     Shown::Flag,
     Editor::FlagByte,
     {}},
    {28,
     "  Red Skull Key   : ",
     Magenta,
     LightMagenta,
     F::RedSkull,
     Shown::Flag,
     Editor::FlagByte,
     {}},
    {31, "  Computer Map    : ", Brown, Yellow, F::ComputerMap, Shown::Flag, Editor::FlagByte, {}},
    {32,
     "  Invulnerability : ",
     Brown,
     Yellow,
     F::Invulnerability,
     Shown::Flag,
     Editor::TimedPower,
     {}},
    {33, "  Light Amp Visor : ", Brown, Yellow, F::LightAmp, Shown::Flag, Editor::TimedPower, {}},
    {34,
     "  Partial Inviso  : ",
     Brown,
     Yellow,
     F::PartialInvisibility,
     Shown::Flag,
     Editor::TimedPower,
     {}},
    {35,
     "  Radiation Suit  : ",
     Brown,
     Yellow,
     F::RadiationSuit,
     Shown::Flag,
     Editor::TimedPower,
     {}},
    {36, "  Berzerk Mode    : ", Brown, Yellow, F::Berserk, Shown::Flag, Editor::TimedPower, {}},
    {39,
     "  No Clipping     : ",
     LightGrey,
     White,
     F::Cheats,
     Shown::CheatBit,
     Editor::CheatBit,
     {},
     1},
    {40,
     "  God Mode        : ",
     LightGrey,
     White,
     F::Cheats,
     Shown::CheatBit,
     Editor::CheatBit,
     {},
     2},
    {41,
     "  Slow Motion     : ",
     LightGrey,
     White,
     F::Cheats,
     Shown::CheatBit,
     Editor::CheatBit,
     {},
     4},
    {44, "  Skill           : ", Green, LightGreen, F::Skill, Shown::Number, Editor::Skill, {}},
};

// Ascending as well, and each on a row no entry uses. A heading is drawn when the first entry
// below it comes up, so "Weapons:" on 7 appears before the entry on 8; one placed after the last
// entry, on 44, would not be drawn.
const Heading Headings[] = {
    {3, "Personal:"}, {7, "Weapons:"}, {16, "Ammo:"},  {22, "Keys:"},
    {30, "Goodies:"}, {38, "Debug:"},  {43, "Other:"},
};

}  // namespace

std::span<const StatusRow> AllStatusRows() {
    return Rows;
}

std::span<const Heading> StatusHeadings() {
    return Headings;
}

const char* EpisodeName(const Layout& layout, std::uint32_t episode) {
    static const char* const names[] = {"Knee-Deep In The Dead", "The Shores of Hell", "Inferno",
                                        "Thy Flesh Consumed"};
    // The test for 0 must come before the subtraction below, which would wrap. The table's size is
    // a second bound, should a layout name more than four episodes. With namedEpisodes at 3,
    // episode 3 gives "Inferno" and 4 gives null.
    if (episode < 1 || episode > layout.namedEpisodes || episode > std::size(names)) return nullptr;
    return names[episode - 1];
}

const char* SkillName(std::uint32_t skill) {
    static const char* const names[] = {"(0) I'm too young to die", "(1) Hey, not too rough",
                                        "(2) Hurt me plenty", "(3) Ultra-Violence",
                                        "(4) Nightmare!"};
    // Skills count from 0, so the value is the index itself: 4 is the last with a name and 5 gives
    // null. Being unsigned, it needs no lower bound.
    return skill < std::size(names) ? names[skill] : nullptr;
}

const StatusRow* FindStatusRow(const Layout& layout, int row) {
    for (const StatusRow& r : Rows) {
        // The first match settles the answer, even when the layout lacks its field.
        if (r.row == row) return FindField(layout, r.field) ? &r : nullptr;
    }
    // Reached for blank and heading rows, such as 6 or 16.
    return nullptr;
}

}  // namespace talviron
