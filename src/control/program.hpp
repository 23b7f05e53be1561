#pragma once

#include <string>
#include <vector>

#include "savegame/save_file.hpp"
#include "screen/console.hpp"

namespace talviron {

namespace exit_status {
constexpr int Normal = 0;
constexpr int CannotOpen = 1;
constexpr int Usage = 2;
constexpr int Break = 255;
// An error the program did not foresee (such as running out of memory); the
// terminal has been given back.
constexpr int Internal = 70;
}  // namespace exit_status

struct ProgramOptions {
    int bannerMs = 1000;
    const FileOps* fileOps = &PosixFileOps();
};

// The whole program on a console: start-up, main loop and end. Returns the
// exit status.
int RunProgram(const std::vector<std::string>& arguments, Console& console,
               const ProgramOptions& options);

}  // namespace talviron
