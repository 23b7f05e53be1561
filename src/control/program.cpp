/*
 * Runs one invocation: parses the arguments, then prints usage, help or version, hands the request
 * to the scripting commands, or opens the save and runs the full screen. The full screen ends when
 * the main loop returns or an exception leaves it, and each way out handled here sets the display
 * mode to Exit before any closing text. The result is the exit status.
 */
#include "control/program.hpp"

#include <cstdio>
#include <ostream>
#include <streambuf>
#include <string>

#include "control/command_line.hpp"
#include "control/main_loop.hpp"
#include "control/save_diff.hpp"
#include "control/scripting.hpp"
#include "control/startup.hpp"
#include "savegame/system_message.hpp"
#include "savegame/wad_search.hpp"
#include "session/shown_names.hpp"

namespace talviron {
namespace {

// A stream onto a stdio FILE, in place of std::cout and std::cerr: including
// <iostream> sets up all eight standard streams before main, about 0.2 ms of
// every start-up, which only --print and --json would use.
class FileBuffer : public std::streambuf {
  public:
    explicit FileBuffer(std::FILE* file) : file_(file) {}

  protected:
    // No put area is set, so single characters arrive here one by one and strings in xsputn; the
    // buffering is left to stdio.
    int_type overflow(int_type c) override {
        // An eof argument means there is no character to write, and not_eof returns a value that
        // cannot be mistaken for failure.
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        return std::fputc(c, file_) == EOF ? traits_type::eof() : c;
    }
    // A count below the one asked for tells the ostream that the write failed.
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        return static_cast<std::streamsize>(
            std::fwrite(text, 1, static_cast<std::size_t>(count), file_));
    }
    int sync() override { return std::fflush(file_) == 0 ? 0 : -1; }

  private:
    std::FILE* file_;
};

int RunScriptingOnStdio(const Request& request, const FileOps& fileOps) {
    // Commands over many files may print the system's words for each.
    FollowMessageLocale();
    // Each buffer is declared before its stream, so it is destroyed after it.
    FileBuffer outBuffer(stdout);
    FileBuffer errBuffer(stderr);
    std::ostream out(&outBuffer);
    std::ostream err(&errBuffer);
    return RunScripting(request, out, err, fileOps);
}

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
        // The message may quote an argument as typed, as AddSet's does, so it goes through
        // EscapedName before printing.
        std::fprintf(stderr, "talviron: %s (try --help)\n", EscapedName(error.message).c_str());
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
            // The original program's title, then this package's version.
            console.WriteLine(std::string(ProgramTitle) + " (talviron " TALVIRON_VERSION ")");
            return exit_status::Normal;
        case Request::Mode::Print:
        case Request::Mode::Json:
        case Request::Mode::Edit:
        case Request::Mode::Check:
        case Request::Mode::List:
        case Request::Mode::Diff:
        case Request::Mode::CopyPlayer:
            return RunScriptingOnStdio(request, *options.fileOps);
        case Request::Mode::FullScreen:
            break;
    }

    SaveFile file(request.fileName, *options.fileOps, OpenMode::ReadWriteElseReadOnly);
    Session session{.save = Savegame{.file = file}, .fileName = request.fileName};
    session.wads = request.wads;
    // This check and the one of the WADs run before the banner and the full screen, so a failure
    // is reported as a plain line with no screen to give back.
    if (!file.CheckOpenable()) {
        console.WriteLine("File: " + EscapedName(session.fileName) + " not found.");
        return exit_status::CannotOpen;
    }
    if (Result<void> wads = CheckGivenWads(request.wads); !wads) {
        std::fprintf(stderr, "talviron: %s\n", EscapedName(wads.Reason()).c_str());
        return exit_status::CannotOpen;
    }
    try {
        ShowBanner(console, options.bannerMs);
        console.SetMode(DisplayMode::FullScreen);
        // The first redraw starts the session.
        RunMainLoop(console, session);
    } catch (const ProgramEnd& end) {
        switch (end.why) {
            // Leaves only the switch, so a quit goes on to EndNormally just as a returning main
            // loop does.
            case ProgramEnd::Why::Quit:
                break;
            case ProgramEnd::Why::Break:
                console.SetMode(DisplayMode::Exit);
                console.WriteLine(end.breakShown ? "" : "^C");
                return exit_status::Break;
            case ProgramEnd::Why::Signal:
                console.SetMode(DisplayMode::Exit);
                // The shell's convention for an end by signal: signal 15 gives 143.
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
