#pragma once

// --check FILE…: each file walked as the game's loader walks it, and the
// values the game would not have written, one line per problem.

#include <iosfwd>

#include "control/command_line.hpp"
#include "savegame/save_file.hpp"

namespace talviron {

// 0 when every file is sound, 1 when a problem was found (or a file could
// not be read).
int RunCheck(const Request& request, std::ostream& out, std::ostream& err, const FileOps& fileOps);

}  // namespace talviron
