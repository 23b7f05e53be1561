#include "control/program.hpp"

#include <cstdio>
#include <iostream>

#include "control/main_loop.hpp"
#include "control/scripting.hpp"
#include "control/startup.hpp"

namespace talviron {
namespace {

void EndNormally(Console& console) {
    console.SetMode(DisplayMode::Exit);
    console.ClearScreen();
    console.WriteLine("Thanks for using TALVIRON!");
}

}  // namespace

int RunProgram(const std::vector<std::string>& arguments, Console& console,
               const ProgramOptions& options) {
    CommandLine commandLine = ParseCommandLine(arguments);
    switch (commandLine.action) {
        case CommandLine::Action::Usage:
            ShowUsage(console);
            return exit_status::Usage;
        case CommandLine::Action::BadOption:
            std::fprintf(stderr, "talviron: unknown option %s (try --help)\n",
                         commandLine.badOption.c_str());
            return exit_status::Usage;
        case CommandLine::Action::Help:
            ShowHelp(console);
            return exit_status::Normal;
        case CommandLine::Action::Version:
            console.WriteLine(ProgramTitle);
            return exit_status::Normal;
        case CommandLine::Action::Script:
            return RunScripting(arguments, std::cout, std::cerr, *options.fileOps);
        case CommandLine::Action::Edit:
            break;
    }

    SaveFile file(commandLine.fileName, *options.fileOps, OpenMode::ReadWriteElseReadOnly);
    ProgramState state{.console = console, .file = file, .fileName = commandLine.fileName};
    if (file.CheckOpenable()) {
        console.WriteLine("File: " + state.fileName + " not found.");
        return exit_status::CannotOpen;
    }
    try {
        ShowBanner(console, options.bannerMs);
        console.SetMode(DisplayMode::FullScreen);
        ChooseLayout(state);
        CountPlayers(state);
        RunMainLoop(state);
    } catch (const ProgramEnd& end) {
        switch (end.why) {
            case ProgramEnd::Why::Quit:
                break;
            case ProgramEnd::Why::Break:
                console.SetMode(DisplayMode::Exit);
                console.WriteLine("^C");
                return exit_status::Break;
            case ProgramEnd::Why::Signal:
                console.SetMode(DisplayMode::Exit);
                return 128 + end.signal;
        }
    } catch (const ConsoleUnavailable& error) {
        console.SetMode(DisplayMode::Exit);
        std::fprintf(stderr, "talviron: %s\n", error.what());
        return exit_status::CannotOpen;
    }
    EndNormally(console);
    return exit_status::Normal;
}

}  // namespace talviron
