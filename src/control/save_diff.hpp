#pragma once

// --diff A B: the rows that differ between two saves, as diff(1) reports
// files: exit 0 when none differ, 1 when some do, 2 on trouble.

#include <iosfwd>
#include <string>
#include <vector>

#include "control/command_line.hpp"
#include "savegame/save_file.hpp"

namespace talviron {

// "Label: a -> b" for each row whose text differs, the header's first, then
// each player's under "Player: N"; rows are matched by label, so saves of
// different formats compare row by row, and a row only one has shows
// "(none)" on the other side.
int RunDiff(const Request& request, std::ostream& out, std::ostream& err,
            const FileOps& fileOps = PosixFileOps());

}  // namespace talviron
