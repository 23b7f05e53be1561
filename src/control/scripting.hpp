#pragma once

// The options that read or edit a savegame without the full screen:
// --print, --json, --set FIELD=ANSWER, --max, with --player N. They use the
// status screen's rows, the editors' answer rules and write functions, and
// never touch the terminal.

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "savegame/save_file.hpp"
#include "screen/status_rows.hpp"

namespace talviron {

// True for the options that select a run without the full screen.
bool IsScriptingOption(std::string_view argument);

// A row's name on the command line and in JSON: its label in lower case,
// words joined by hyphens ("light-amp-visor").
std::string FieldName(const StatusRow& row);

// Runs the whole command line (the program's arguments) and returns the
// exit status: 0 done, 1 the file or an edit failed (nothing written when an
// edit was refused), 2 the command line is wrong.
int RunScripting(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                 const FileOps& fileOps = PosixFileOps());

}  // namespace talviron
