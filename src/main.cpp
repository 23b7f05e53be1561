#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "control/program.hpp"
#include "control/startup.hpp"
#include "savegame/system_message.hpp"
#include "screen/terminal_console.hpp"

namespace {

// A standard descriptor closed at start would be the next open()'s: the
// savegame's, and standard output would write into it. /dev/null opened
// the wrong way round takes the place, so writes there fail as they would
// on the closed descriptor.
void OccupyClosedStandardDescriptors() {
    // One poll asks after all three: a closed one comes back POLLNVAL.
    struct pollfd standard[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    if (::poll(standard, 3, 0) < 0) {
        for (auto& descriptor : standard) {
            descriptor.revents =
                ::fcntl(descriptor.fd, F_GETFD) == -1 && errno == EBADF ? POLLNVAL : 0;
        }
    }
    for (int fd = 0; fd <= 2; ++fd) {
        if ((standard[fd].revents & POLLNVAL) == 0) continue;
        int opened = ::open("/dev/null", (fd == 0 ? O_WRONLY : O_RDONLY) | O_CLOEXEC);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

// Flushes and closes a standard stream: false when a write of it failed,
// now or earlier; error gets the errno when it is still known.
bool CloseStream(std::FILE* stream, int& error) {
    error = 0;
    bool ok = std::fflush(stream) == 0;
    if (!ok) error = errno;
    ok = !std::ferror(stream) && ok;
    if (std::fclose(stream) != 0) {
        if (ok) error = errno;
        ok = false;
    }
    return ok;
}

// A write of standard output or error that failed, now or earlier, makes
// the run a failure: a script must not take a lost --print for a good one.
int TruthfulStatus(int status) {
    using namespace talviron;
    // Flushed through stdio first, so that the reason of a failure is known.
    int outError = 0;
    if (std::fflush(stdout) != 0) outError = errno;
    std::cout.flush();
    int closeError = 0;
    bool outOk = CloseStream(stdout, closeError) && std::cout.good() && outError == 0;
    if (outError == 0) outError = closeError;
    if (!outOk) {
        std::string reason = outError != 0 ? std::string(": ") + SystemMessage(outError) : "";
        std::fprintf(stderr, "talviron: cannot write standard output%s\n", reason.c_str());
    }
    std::cerr.flush();
    int errError = 0;
    bool errOk = std::cerr.good() && CloseStream(stderr, errError);
    // A status that says more (an unexpected error, a signal, Ctrl-C) stays.
    bool plain = status == exit_status::Normal || status == exit_status::Usage;
    if ((!outOk || !errOk) && plain) return exit_status::CannotOpen;
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace talviron;
    OccupyClosedStandardDescriptors();
    // A write past the file-size limit (ulimit -f) then fails with EFBIG and
    // is reported as any failed write, instead of killing the program.
    signal(SIGXFSZ, SIG_IGN);
    std::vector<std::string> arguments(argv + 1, argv + argc);
    ProgramOptions options;
    options.bannerMs = BannerPauseMs(std::getenv("TALVIRON_BANNER_MS"));
    int status = exit_status::Internal;
    try {
        TerminalConsole console;
        status = RunProgram(arguments, console, options);
    } catch (const std::exception& error) {
        // The console's destructor has given the terminal back by now.
        std::fprintf(stderr, "talviron: unexpected error: %s\n", error.what());
    }
    return TruthfulStatus(status);
}
