#pragma once

// The options that read or edit a savegame without the full screen:
// --print, --json, --set FIELD=ANSWER, --max, with --player N. They use the
// status screen's rows, the editors' answer rules and write functions, and
// never touch the terminal.

#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

#include "control/command_line.hpp"
#include "savegame/save_file.hpp"
#include "session/session.hpp"

namespace talviron {

// A request that cannot be carried out on this savegame: nothing is written.
struct ScriptError : std::runtime_error {
    explicit ScriptError(const std::string& text) : std::runtime_error(text), message(text) {}
    std::string message;
};

// Runs a request of one of the scripting modes and returns the exit status:
// 0 done, 1 the file or an edit failed (nothing written when an edit was
// refused).
int RunScripting(const Request& request, std::ostream& out, std::ostream& err,
                 const FileOps& fileOps = PosixFileOps());

// The same from the program's arguments; 2 when the command line is wrong.
int RunScripting(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                 const FileOps& fileOps = PosixFileOps());

// The players whose presence byte is set; player 1 when none is, as the
// editor shows then.
std::vector<int> PlayersInSave(Session& session);

}  // namespace talviron
