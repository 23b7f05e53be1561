#include "control/program.hpp"

#include <cstdio>
#include <iostream>

#include "control/command_line.hpp"
#include "control/main_loop.hpp"
#include "control/save_diff.hpp"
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
    Request request;
    try {
        request = ParseRequest(arguments);
    } catch (const UsageError& error) {
        std::fprintf(stderr, "talviron: %s (try --help)\n", error.message.c_str());
        return exit_status::Usage;
    }
    switch (request.mode) {
        case Request::Mode::Usage:
            ShowUsage(console);
            return exit_status::Usage;
        case Request::Mode::Help:
            ShowHelp(console);
            return exit_status::Normal;
        case Request::Mode::Version:
            console.WriteLine(ProgramTitle);
            return exit_status::Normal;
        case Request::Mode::Print:
        case Request::Mode::Json:
        case Request::Mode::Edit:
            return RunScripting(request, std::cout, std::cerr, *options.fileOps);
        case Request::Mode::Diff:
            return RunDiff(request, std::cout, std::cerr, *options.fileOps);
        case Request::Mode::FullScreen:
            break;
    }

    SaveFile file(request.fileName, *options.fileOps, OpenMode::ReadWriteElseReadOnly);
    Session session{.save = {.file = file}, .fileName = request.fileName};
    if (file.CheckOpenable()) {
        console.WriteLine("File: " + session.fileName + " not found.");
        return exit_status::CannotOpen;
    }
    try {
        ShowBanner(console, options.bannerMs);
        console.SetMode(DisplayMode::FullScreen);
        StartSession(session);
        RunMainLoop(console, session);
    } catch (const ProgramEnd& end) {
        switch (end.why) {
            case ProgramEnd::Why::Quit:
                break;
            case ProgramEnd::Why::Break:
                console.SetMode(DisplayMode::Exit);
                console.WriteLine(end.breakShown ? "" : "^C");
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
