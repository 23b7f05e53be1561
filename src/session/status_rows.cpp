/*
 * Holds one fixed table of status rows for all layouts and answers questions about it for a given
 * layout. Nothing is copied or filtered in advance: the spans and row pointers handed out refer to
 * static storage, and the layout is consulted at each lookup through the row's field. Episode and
 * skill numbers are turned into names separately, with null for a number that has none.
 */
#include "session/status_rows.hpp"

#include <iterator>

#include "savegame/layout.hpp"

namespace talviron {
namespace {

using F = FieldId;
using E = Editor;

// clang-format off
const StatusRow Rows[] = {
    {4,  "  Health          : ", Blue,      LightBlue,    F::Health,              E::Count,      {}},
    {5,  "  Armor           : ", Blue,      LightBlue,    F::Armor,               E::Count,      {}},
    {8,  "  Pistol          : ", Cyan,      LightCyan,    F::Pistol,              E::FlagByte,   {}},
    {9,  "  Shotgun         : ", Cyan,      LightCyan,    F::Shotgun,             E::FlagByte,   {}},
    {10, "  Machine Gun     : ", Cyan,      LightCyan,    F::Chaingun,            E::FlagByte,   {}},
    {11, "  Rocket Launcher : ", Cyan,      LightCyan,    F::RocketLauncher,      E::FlagByte,   {}},
    {12, "  Plasma Gun      : ", Cyan,      LightCyan,    F::PlasmaGun,           E::FlagByte,   {}},
    {13, "  BFG 9000        : ", Cyan,      LightCyan,    F::Bfg9000,             E::FlagByte,   {}},
    {14, "  Chainsaw        : ", Cyan,      LightCyan,    F::Chainsaw,            E::FlagByte,   {}},
    {15, "  Super Shotgun   : ", Cyan,      LightCyan,    F::SuperShotgun,        E::FlagByte,   {}},
    {17, "  Bullets         : ", Red,       LightRed,     F::Bullets,             E::Count,      F::BulletsMax},
    {18, "  Shells          : ", Red,       LightRed,     F::Shells,              E::Count,      F::ShellsMax},
    {19, "  Rockets         : ", Red,       LightRed,     F::Rockets,             E::Count,      F::RocketsMax},
    {20, "  Cells           : ", Red,       LightRed,     F::Cells,               E::Count,      F::CellsMax},
    {23, "  Blue Card Key   : ", Magenta,   LightMagenta, F::BlueCard,            E::FlagByte,   {}},
    {24, "  Yellow Card Key : ", Magenta,   LightMagenta, F::YellowCard,          E::FlagByte,   {}},
    {25, "  Red Card Key    : ", Magenta,   LightMagenta, F::RedCard,             E::FlagByte,   {}},
    {26, "  Blue Skull Key  : ", Magenta,   LightMagenta, F::BlueSkull,           E::FlagByte,   {}},
    {27, "  Yellow Skull Key: ", Magenta,   LightMagenta, F::YellowSkull,         E::FlagByte,   {}},
    {28, "  Red Skull Key   : ", Magenta,   LightMagenta, F::RedSkull,            E::FlagByte,   {}},
    {31, "  Computer Map    : ", Brown,     Yellow,       F::ComputerMap,         E::FlagByte,   {}},
    {32, "  Invulnerability : ", Brown,     Yellow,       F::Invulnerability,     E::TimedPower, {}},
    {33, "  Light Amp Visor : ", Brown,     Yellow,       F::LightAmp,            E::TimedPower, {}},
    {34, "  Partial Inviso  : ", Brown,     Yellow,       F::PartialInvisibility, E::TimedPower, {}},
    {35, "  Radiation Suit  : ", Brown,     Yellow,       F::RadiationSuit,       E::TimedPower, {}},
    {36, "  Berzerk Mode    : ", Brown,     Yellow,       F::Berserk,             E::TimedPower, {}},
    {39, "  No Clipping     : ", LightGrey, White,        F::Cheats,              E::CheatBit,   {}, 1},
    {40, "  God Mode        : ", LightGrey, White,        F::Cheats,              E::CheatBit,   {}, 2},
    {41, "  Slow Motion     : ", LightGrey, White,        F::Cheats,              E::CheatBit,   {}, 4},
    {44, "  Skill           : ", Green,     LightGreen,   F::Skill,               E::Skill,      {}},
};

// Headings sit on screen rows the table above leaves free, so FindStatusRow gives null for them: 7
// is "Weapons:", and the first weapon row is 8. Moving a row in one table means checking the
// other.
const Heading Headings[] = {
    {3, "Personal:"}, {7, "Weapons:"}, {16, "Ammo:"}, {22, "Keys:"},
    {30, "Goodies:"}, {38, "Debug:"},  {43, "Other:"},
};
// clang-format on

}  // namespace

// The span covers rows the layout may lack; a caller drawing for one layout filters them with
// LayoutHasRow.
std::span<const StatusRow> AllStatusRows() {
    return Rows;
}

std::span<const Heading> StatusHeadings() {
    return Headings;
}

// The field alone decides, so the three cheat rows, which share F::Cheats and differ only in their
// bit, are present or absent together.
bool LayoutHasRow(const Layout& layout, const StatusRow& row) {
    return ShowsField(layout, row.field);
}

// Row numbers are unique in the table, so the first match settles the answer: a row the layout
// lacks gives null at once, just as a heading or blank line does after the whole search.
const StatusRow* FindStatusRow(const Layout& layout, int row) {
    for (const StatusRow& r : Rows) {
        if (r.row == row) return LayoutHasRow(layout, r) ? &r : nullptr;
    }
    return nullptr;
}

const char* EpisodeName(const Layout& layout, std::int64_t episode) {
    static const char* const names[] = {"Knee-Deep In The Dead", "The Shores of Hell", "Inferno",
                                        "Thy Flesh Consumed"};
    // Two limits apply. With namedEpisodes at 3, episode 4 has no name although the array holds
    // one; the check below keeps a layout with a larger count from indexing past the four names.
    if (episode < 1 || episode > layout.namedEpisodes) return nullptr;
    if (episode > static_cast<std::int64_t>(std::size(names))) return nullptr;
    // Episodes count from 1 and the array from 0: episode 3 reads names[2], "Inferno".
    return names[episode - 1];
}

// Skills count from 0, so the value is the index itself and matches the number in the text: 3
// gives "(3) Ultra-Violence". Negative values and those from 5 up give null.
const char* SkillName(std::int64_t skill) {
    static const char* const names[] = {"(0) I'm too young to die", "(1) Hey, not too rough",
                                        "(2) Hurt me plenty", "(3) Ultra-Violence",
                                        "(4) Nightmare!"};
    return skill >= 0 && skill < static_cast<std::int64_t>(std::size(names)) ? names[skill]
                                                                             : nullptr;
}

}  // namespace talviron
