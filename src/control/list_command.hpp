#pragma once

// --list [DIR…]: one line per savegame found in the folders given, or in
// the folders where the engines keep their saves, newest first.

#include <iosfwd>
#include <string>
#include <vector>

#include "control/command_line.hpp"
#include "savegame/save_file.hpp"

namespace talviron {

// Where the engines keep saves, for a home folder and the data folder
// (XDG_DATA_HOME, else HOME/.local/share): Chocolate and Crispy Doom one
// folder per IWAD, Woof! its folder, DSDA-Doom everything below its data
// folder, and the current folder. Each with whether to look below it.
struct SaveFolder {
    std::string path;
    bool recursive;
};
std::vector<SaveFolder> EngineSaveFolders(const std::string& home, const std::string& dataHome);

// 0 when every file and folder could be read, else 1 (each one named on err).
int RunList(const Request& request, std::ostream& out, std::ostream& err, const FileOps& fileOps);

}  // namespace talviron
