#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "control/program.hpp"
#include "control/startup.hpp"
#include "screen/terminal_console.hpp"

int main(int argc, char** argv) {
    using namespace talviron;
    // A write past the file-size limit (ulimit -f) then fails with EFBIG and
    // is reported as any failed write, instead of killing the program.
    signal(SIGXFSZ, SIG_IGN);
    std::vector<std::string> arguments(argv + 1, argv + argc);
    ProgramOptions options;
    options.bannerMs = BannerPauseMs(std::getenv("TALVIRON_BANNER_MS"));
    try {
        TerminalConsole console;
        return RunProgram(arguments, console, options);
    } catch (const std::exception& error) {
        // The console's destructor has given the terminal back by now.
        std::fprintf(stderr, "talviron: unexpected error: %s\n", error.what());
    }
    return exit_status::Internal;
}
