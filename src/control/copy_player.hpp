#pragma once

// --copy-player FROM TO: the player's inventory (health, armour, weapons,
// ammunition and the backpack, keys, powers; with --cheats the cheat
// switches, with --position where the body stands) carried from one save
// into another, whatever the formats of the two.

#include <iosfwd>

#include "control/command_line.hpp"
#include "savegame/save_file.hpp"

namespace talviron {

// Reads FROM, then writes TO in one command of its own: every value is
// checked to fit TO's fields, and TO to read as its own format afterwards,
// before anything reaches the file. Each change is printed as
// "Label: old -> new". Returns the exit status: 0 done, 1 refused or failed
// (nothing written when refused).
int RunCopyPlayer(const Request& request, std::ostream& out, std::ostream& err,
                  const FileOps& fileOps);

}  // namespace talviron
