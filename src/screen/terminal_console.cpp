#include "screen/terminal_console.hpp"

// The only file that speaks to the terminal.
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "screen/glyphs.hpp"
#include "screen/key_decoder.hpp"

namespace talviron {
namespace {

// A handler only notes the signal; the program acts on it where it waits
// for a key or sleeps. The signals are blocked everywhere else and let in
// only by ppoll, so a command's writes are never cut half way, and no
// descriptor is needed (a pipe could not be had under a low ulimit -n).
std::atomic<std::uint64_t> arrivedSignals{0};
std::atomic<bool> breakFromTerminal{false};  // the last SIGINT came from the tty driver
static_assert(std::atomic<std::uint64_t>::is_always_lock_free);

void NoteSignal(int signal, bool fromKernel);

void OnSignal(int signal, siginfo_t* info, void*) {
    NoteSignal(signal, info != nullptr && info->si_code == SI_KERNEL);
}

// Every signal whose default ends the program, and those the full screen
// answers itself. The faults (SIGSEGV and the like) cannot wait for a key
// wait and keep their default; SIGXFSZ is ignored from main().
constexpr int ProgramSignals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGUSR1, SIGUSR2,   SIGPIPE,
                                  SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU, SIGVTALRM, SIGPROF,
                                  SIGIO,   SIGPWR,  SIGWINCH,  SIGTSTP, SIGCONT};

sigset_t handledSignals;  // blocked outside the waits
sigset_t waitMask;        // the mask during the waits: the handled ones let in
bool signalsInstalled = false;
// The handled signals as a descriptor the waits poll: one call in place of
// a handler for each of the 49 (they stay blocked, and are read from it).
// Under a low limit of open files (ulimit -n), the handlers.
int signalFd = -1;

void NoteSignal(int signal, bool fromKernel) {
    if (signal == SIGINT) breakFromTerminal = fromKernel;
    arrivedSignals.fetch_or(std::uint64_t{1} << (signal - 1));
}

// What the descriptor holds, noted as the handler would.
void ReadSignalFd() {
    struct signalfd_siginfo info[8];
    for (;;) {
        ssize_t n = read(signalFd, info, sizeof info);
        if (n <= 0) return;
        for (std::size_t i = 0; i < static_cast<std::size_t>(n) / sizeof info[0]; ++i) {
            NoteSignal(static_cast<int>(info[i].ssi_signo), info[i].ssi_code == SI_KERNEL);
        }
    }
}

void InstallHandler(int signal, void (*handler)(int, siginfo_t*, void*)) {
    struct sigaction action {};
    action.sa_sigaction = handler;
    action.sa_flags = SA_SIGINFO;
    action.sa_mask = handledSignals;  // one handler at a time
    sigaction(signal, &action, nullptr);
}

void InstallDefault(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

void InstallSignals() {
    if (signalsInstalled) return;
    signalsInstalled = true;
    sigemptyset(&handledSignals);
    for (int signal : ProgramSignals) sigaddset(&handledSignals, signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&handledSignals, signal);
    sigset_t before;
    sigprocmask(SIG_BLOCK, &handledSignals, &before);
    waitMask = before;
    // Under a low limit of open files the savegame needs every descriptor.
    struct rlimit files {};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 &&
        (files.rlim_cur == RLIM_INFINITY || files.rlim_cur >= 64)) {
        signalFd = signalfd(-1, &handledSignals, SFD_NONBLOCK | SFD_CLOEXEC);
        if (signalFd >= 0) return;
    }
    for (int signal = 1; signal < NSIG; ++signal) {
        if (sigismember(&handledSignals, signal) == 1) {
            sigdelset(&waitMask, signal);
            InstallHandler(signal, OnSignal);
        }
    }
}

// Waits for the descriptors (none for a pause) with the signals let in.
void WaitWithSignals(struct pollfd* fds, nfds_t count, int timeoutMs) {
    struct timespec timeout {
        timeoutMs / 1000, static_cast<long>(timeoutMs % 1000) * 1000000
    };
    if (signalFd < 0) {
        ppoll(fds, count, timeoutMs < 0 ? nullptr : &timeout, &waitMask);
        return;
    }
    // The signals stay blocked: their descriptor wakes the wait.
    struct pollfd all[2] = {};
    nfds_t n = std::min<nfds_t>(count, 1);
    if (n == 1) all[0] = fds[0];
    all[n] = {signalFd, POLLIN, 0};
    ppoll(all, n + 1, timeoutMs < 0 ? nullptr : &timeout, nullptr);
    if (n == 1) fds[0].revents = all[0].revents;
    if (all[n].revents != 0) ReadSignalFd();
}

// The terminal description, read with libtinfo alone: the screen is drawn
// from the ScreenModel itself, so ncurses' three wide-cell copies of it
// (about 336 kB) are never made. Declared here, as <term.h> defines a macro
// for every capability name (lines, columns, bell...).
extern "C" {
void use_env(bool use);
int setupterm(const char* term, int fd, int* error);
char* tigetstr(const char* name);
int tigetnum(const char* name);
int tigetflag(const char* name);
char* tiparm(const char* format, ...);
int tputs(const char* text, int lines, int (*put)(int));
}

// A string capability, or null when the terminal has none.
const char* Capability(const char* name) {
    const char* value = tigetstr(name);
    return value == reinterpret_cast<const char*>(-1) ? nullptr : value;
}

// Output is gathered here and written once per frame.
std::string output;

int PutByte(int byte) {
    output += static_cast<char>(byte);
    return byte;
}

void Put(const char* capability) {
    if (capability != nullptr) tputs(capability, 1, PutByte);
}

// How many of the bytes went out: all, unless the terminal fails.
std::size_t WriteAll(std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            struct pollfd out {
                STDOUT_FILENO, POLLOUT, 0
            };
            poll(&out, 1, 100);
        } else {
            break;  // a terminal that has hung up takes nothing more
        }
    }
    return done;
}

void FlushOutput() {
    WriteAll(output);
    output.clear();
}

void AppendUtf8(char32_t c) {
    if (c < 0x80) {
        output += static_cast<char>(c);
    } else if (c < 0x800) {
        output += static_cast<char>(0xC0 | (c >> 6));
        output += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        output += static_cast<char>(0xE0 | (c >> 12));
        output += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        output += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        output += static_cast<char>(0xF0 | (c >> 18));
        output += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        output += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        output += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// PC colour numbers run blue-green-cyan-red; ANSI's run red-green-yellow-blue.
constexpr int AnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The keys the terminal description names, decoded from their sequences.
constexpr struct {
    const char* name;
    TerminalKey key;
} DescribedKeys[] = {
    {"kcuu1", TerminalKey::Up},
    {"kcud1", TerminalKey::Down},
    {"kcub1", TerminalKey::Left},
    {"kcuf1", TerminalKey::Right},
    {"khome", TerminalKey::Home},
    {"kend", TerminalKey::End},
    {"kpp", TerminalKey::PageUp},
    {"knp", TerminalKey::PageDown},
    {"kich1", TerminalKey::Insert},
    {"kdch1", TerminalKey::Delete},
    {"kent", TerminalKey::Enter},
    {"kbs", TerminalKey::Backspace},
    {"kf1", TerminalKey::F1},
    {"kf2", TerminalKey(int(TerminalKey::F1) + 1)},
    {"kf3", TerminalKey(int(TerminalKey::F1) + 2)},
    {"kf4", TerminalKey(int(TerminalKey::F1) + 3)},
    {"kf5", TerminalKey(int(TerminalKey::F1) + 4)},
    {"kf6", TerminalKey(int(TerminalKey::F1) + 5)},
    {"kf7", TerminalKey(int(TerminalKey::F1) + 6)},
    {"kf8", TerminalKey(int(TerminalKey::F1) + 7)},
    {"kf9", TerminalKey(int(TerminalKey::F1) + 8)},
    {"kf10", TerminalKey(int(TerminalKey::F1) + 9)},
    {"kf11", TerminalKey(int(TerminalKey::F1) + 10)},
    {"kf12", TerminalKey::F12},
    // Keys of no use to the program, taken whole so that none reads as text.
    {"kf13", TerminalKey::Other},
    {"kf14", TerminalKey::Other},
    {"kf15", TerminalKey::Other},
    {"kf16", TerminalKey::Other},
    {"kf17", TerminalKey::Other},
    {"kf18", TerminalKey::Other},
    {"kf19", TerminalKey::Other},
    {"kf20", TerminalKey::Other},
    {"kf21", TerminalKey::Other},
    {"kf22", TerminalKey::Other},
    {"kf23", TerminalKey::Other},
    {"kf24", TerminalKey::Other},
    {"kLFT", TerminalKey::Other},
    {"kRIT", TerminalKey::Other},
    {"kHOM", TerminalKey::Other},
    {"kEND", TerminalKey::Other},
    {"kDC", TerminalKey::Other},
    {"kIC", TerminalKey::Other},
    {"kNXT", TerminalKey::Other},
    {"kPRV", TerminalKey::Other},
    {"kcbt", TerminalKey::Other},
    {"kb2", TerminalKey::Other},
    {"ka1", TerminalKey::Other},
    {"ka3", TerminalKey::Other},
    {"kc1", TerminalKey::Other},
    {"kc3", TerminalKey::Other},
};

// How long the rest of an escape sequence may take to follow its ESC.
constexpr int EscapeDelayMs = 25;

// The line as a terminal without UTF-8 can show it: each UTF-8 character
// (or stray byte) beyond ASCII becomes one stand-in.
std::string AsciiOnly(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            out += static_cast<char>(byte);
            ++i;
            continue;
        }
        std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        std::size_t end = i + 1;
        while (end < i + length && end < text.size() &&
               (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
            ++end;
        }
        std::string_view character = text.substr(i, end - i);
        // The en and em dashes read well as a hyphen.
        out += character == "\xE2\x80\x93" || character == "\xE2\x80\x94" ? '-' : '?';
        i = end;
    }
    return out;
}

// A positive number from the environment, else the description's, else
// the fallback.
int SizeFromEnvironment(const char* name, int described, int fallback) {
    if (const char* text = std::getenv(name); text != nullptr && *text != '\0') {
        char* end = nullptr;
        long value = std::strtol(text, &end, 10);
        if (*end == '\0' && value > 0 && value < 100000) return static_cast<int>(value);
    }
    return described > 0 ? described : fallback;
}

// Whether the tty driver shows a typed Ctrl-C itself (as ^C).
bool TerminalEchoesControlKeys() {
    struct termios modes {};
    return tcgetattr(STDIN_FILENO, &modes) == 0 && (modes.c_lflag & ECHO) &&
           (modes.c_lflag & ECHOCTL);
}

}  // namespace

TerminalConsole::TerminalConsole() {
    // Only the character set follows the user's locale here (loading the
    // other categories costs a dozen opens); the system's messages follow
    // it from the first one shown (SystemMessage).
    std::setlocale(LC_CTYPE, "");
    utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

TerminalConsole::~TerminalConsole() {
    EndFullScreen();
    FlushLines();
}

void TerminalConsole::SetMode(DisplayMode mode) {
    Console::SetMode(mode);
    if (mode == DisplayMode::FullScreen) {
        StartFullScreen();
    } else {
        FlushLines();
        EndFullScreen();
    }
}

void TerminalConsole::LoadTerminal() {
    if (terminalLoaded_) return;
    int error = 0;
    // The window's size is the program's own (ReadSize): setupterm need not
    // ask it of the terminal too.
    use_env(false);
    if (setupterm(nullptr, STDOUT_FILENO, &error) != 0) {
        throw ConsoleUnavailable("the terminal type is not known");
    }
    if (Capability("cup") == nullptr) {
        const char* name = std::getenv("TERM");
        throw ConsoleUnavailable(std::string("the terminal type ") + (name ? name : "") +
                                 " cannot place the cursor");
    }
    terminalLoaded_ = true;
    int colours = tigetnum("colors");
    hasColours_ = colours >= 8 && Capability("setaf") != nullptr;
    brightAsBold_ = colours < 16;
    // A write into the bottom right cell would scroll such a terminal.
    scrollsAtLastCell_ = tigetflag("am") == 1 && tigetflag("xenl") != 1;
    for (const auto& described : DescribedKeys) {
        if (const char* sequence = Capability(described.name); sequence && *sequence) {
            keys_.push_back({sequence, described.key});
        }
    }
    output.reserve(16384);
}

void TerminalConsole::StartFullScreen() {
    if (fullScreen_) return;
    InstallSignals();
    // The modes and the window size asked of the terminals are the tests
    // that they are terminals (as isatty asks), and are kept for the start.
    struct termios modes {};
    struct winsize size {};
    if (tcgetattr(STDIN_FILENO, &modes) != 0 || ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) {
        FlushLines();
        throw ConsoleUnavailable("the full screen needs a terminal on standard input and output");
    }
    if (size.ws_col < ScreenColumns || size.ws_row < ScreenRows) {
        // Ask an xterm-like terminal to make its window 80x50; others ignore it.
        waitingLines_ += "\033[8;50;80t";
    }
    FlushLines();
    LoadTerminal();
    EnterFullScreen(&modes, &size);
    fullScreen_ = true;
}

void TerminalConsole::EnterFullScreen(const struct termios* modesNow,
                                      const struct winsize* sizeNow) {
    if (modesNow != nullptr) shellModes_ = *modesNow;
    if (modesNow != nullptr || tcgetattr(STDIN_FILENO, &shellModes_) == 0) {
        shellModesSaved_ = true;
        // Raw, without echo or CR-to-LF: Ctrl-C and Ctrl-Z arrive as keys
        // (the program acts on them itself), Enter as CR, nothing echoed.
        struct termios modes = shellModes_;
        modes.c_lflag &= ~(ICANON | ECHO | ISIG | IEXTEN);
        modes.c_iflag &= ~(IXON | ICRNL | INLCR | IGNCR | BRKINT | PARMRK);
        modes.c_cc[VMIN] = 0;  // reads never block: the waits are ppoll's
        modes.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSADRAIN, &modes);
    }
    // Written with the first frame.
    Put(Capability("smcup"));
    Put(Capability("smkx"));
    ReadSize(sizeNow);
    fullRedraw_ = true;
}

void TerminalConsole::LeaveFullScreen() {
    Put(Capability("sgr0"));
    colourShown_ = StartupColour;
    boldShown_ = false;
    Put(tiparm(Capability("cup"), lines_ - 1, 0));
    Put(Capability("rmkx"));
    Put(Capability("rmcup"));
    RestoreCursorShape();
    FlushOutput();
    if (shellModesSaved_) tcsetattr(STDIN_FILENO, TCSADRAIN, &shellModes_);
}

void TerminalConsole::EndFullScreen() {
    if (!fullScreen_) return;
    LeaveFullScreen();
    fullScreen_ = false;
}

void TerminalConsole::RestoreCursorShape() {
    if (!cursorShapeSet_) return;
    Put(Capability("Se"));
    cursorShapeSet_ = false;
}

void TerminalConsole::SetCursorShape() {
    if (!fullScreen_ || cursorShapeSet_) return;
    Put(Capability("cnorm"));
    if (const char* shape = Capability("Ss")) {
        Put(tiparm(shape, 4));  // steady underline
        cursorShapeSet_ = true;
    }
    // Written with the next frame, which comes before any key is read.
}

void TerminalConsole::WriteLine(std::string_view text) {
    if (utf8_) {
        waitingLines_ += text;
    } else {
        waitingLines_ += AsciiOnly(text);
    }
    waitingLines_ += '\n';
    if (fullScreen_) FlushLines();
}

void TerminalConsole::FlushLines() {
    if (waitingLines_.empty()) return;
    // One write (stdio would make one per line on a terminal). What fails
    // goes on through stdio, which fails the same way and keeps the error
    // for the exit status.
    std::fflush(stdout);
    std::size_t done = WriteAll(waitingLines_);
    if (done < waitingLines_.size()) {
        std::fwrite(waitingLines_.data() + done, 1, waitingLines_.size() - done, stdout);
        std::fflush(stdout);
    }
    waitingLines_.clear();
}

void TerminalConsole::Delay(int milliseconds) {
    FlushLines();
    // From the banner on, signals end the program through the key waits.
    InstallSignals();
    using namespace std::chrono;
    auto end = steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // Keys typed meanwhile stay queued; signals are acted on.
    for (auto now = steady_clock::now(); now < end; now = steady_clock::now()) {
        WaitWithSignals(
            nullptr, 0,
            static_cast<int>(duration_cast<std::chrono::milliseconds>(end - now).count() + 1));
        TakeSignals();
    }
}

void TerminalConsole::TakeSignals() {
    // Signals that came while keys kept arriving (no wait to let them in).
    sigset_t pending;
    if (signalFd >= 0) {
        ReadSignalFd();
    } else if (signalsInstalled && sigpending(&pending) == 0) {
        sigandset(&pending, &pending, &handledSignals);
        if (!sigisemptyset(&pending)) WaitWithSignals(nullptr, 0, 0);
    }
    std::uint64_t arrived = arrivedSignals.exchange(0);
    for (int signal = 1; arrived != 0; ++signal, arrived >>= 1) {
        if (arrived & 1) HandleSignal(signal);
    }
}

bool TerminalConsole::TooSmall() const {
    return columns_ < ScreenColumns || lines_ < ScreenRows;
}

void TerminalConsole::ReadSize(const struct winsize* sizeNow) {
    struct winsize size {};
    if (sizeNow != nullptr) size = *sizeNow;
    if ((sizeNow != nullptr || ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0) && size.ws_row > 0 &&
        size.ws_col > 0) {
        lines_ = size.ws_row;
        columns_ = size.ws_col;
    } else {
        // LINES and COLUMNS first, as setupterm would read them.
        lines_ = SizeFromEnvironment("LINES", tigetnum("lines"), 24);
        columns_ = SizeFromEnvironment("COLUMNS", tigetnum("cols"), 80);
    }
}

void TerminalConsole::Resize() {
    ReadSize();
    fullRedraw_ = true;
}

void TerminalConsole::HandleSignal(int signal) {
    switch (signal) {
        case SIGWINCH:
            if (fullScreen_) Resize();
            break;
        case SIGTSTP:
            Suspend();
            break;
        case SIGCONT:
            if (fullScreen_) Resize();
            break;
        case SIGINT: {
            // A Ctrl-C typed outside the full screen has been shown by the
            // terminal already.
            bool shown = !fullScreen_ && breakFromTerminal && TerminalEchoesControlKeys();
            throw ProgramEnd{ProgramEnd::Why::Break, 0, shown};
        }
        default:
            throw ProgramEnd{ProgramEnd::Why::Signal, signal};
    }
}

void TerminalConsole::Suspend() {
    bool wasActive = fullScreen_;
    bool hadShape = cursorShapeSet_;
    if (wasActive) LeaveFullScreen();
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    InstallDefault(SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    raise(SIGTSTP);  // stops here until continued
    sigprocmask(SIG_BLOCK, &stop, nullptr);
    if (signalFd < 0) InstallHandler(SIGTSTP, OnSignal);
    if (wasActive) {
        EnterFullScreen();
        if (hadShape) SetCursorShape();
    }
}

void TerminalConsole::MoveTo(int row, int column) {
    if (row == cursorRow_ && column == cursorColumn_) return;
    Put(tiparm(Capability("cup"), row, column));
    cursorRow_ = row;
    cursorColumn_ = column;
}

void TerminalConsole::SetColour(Colour colour) {
    if (!hasColours_) colour = StartupColour;
    if (colour == colourShown_) return;
    bool bold = brightAsBold_ && colour != StartupColour && colour >= 8;
    if (colour == StartupColour || (boldShown_ && !bold)) {
        Put(Capability("sgr0"));
        boldShown_ = false;
    }
    if (colour != StartupColour) {
        if (bold && !boldShown_) {
            Put(Capability("bold"));
            boldShown_ = true;
        }
        int ansi = AnsiColour[colour % 8];
        if (colour >= 8 && !brightAsBold_) ansi += 8;
        Put(tiparm(Capability("setaf"), ansi));
    }
    colourShown_ = colour;
}

void TerminalConsole::PutGlyph(std::uint8_t glyph) {
    if (utf8_) {
        AppendUtf8(GlyphOf(glyph));
    } else {
        output += AsciiStandIn(glyph);
    }
    // Past the last column the cursor's place depends on the terminal.
    if (++cursorColumn_ >= columns_) cursorRow_ = -1;
}

void TerminalConsole::ClearAll() {
    SetColour(StartupColour);
    Put(Capability("clear"));
    cursorRow_ = 0;
    cursorColumn_ = 0;
    for (auto& row : shown_) row.fill(Cell{});
}

void TerminalConsole::RenderTooSmall() {
    ClearAll();
    std::string need = "TALVIRON needs a terminal of at least 80x50;";
    std::string have =
        "this one is " + std::to_string(columns_) + "x" + std::to_string(lines_) + ".";
    std::string hint = "Make it larger, or press Q to quit.";
    int row = lines_ / 2 - 1;
    for (const std::string* line : {&need, &have, &hint}) {
        int column = std::max(0, (columns_ - static_cast<int>(line->size())) / 2);
        MoveTo(std::max(0, row++), column);
        output.append(*line, 0, static_cast<std::size_t>(columns_ - column));
        cursorRow_ = -1;
    }
    FlushOutput();
    fullRedraw_ = true;
}

namespace {

// Blanks look alike in every foreground colour over the default background.
bool LooksSame(const Cell& a, const Cell& b) {
    return a.glyph == b.glyph && (a.glyph == ' ' || a.colour == b.colour);
}

}  // namespace

void TerminalConsole::Render() {
    if (!fullScreen_) return;
    for (int bells = screen_.TakeBells(); bells > 0; --bells) {
        Put(Capability("bel") ? Capability("bel") : Capability("flash"));
    }
    if (TooSmall()) {
        RenderTooSmall();
        return;
    }
    if (fullRedraw_) ClearAll();
    fullRedraw_ = false;
    for (int row = 0; row < ScreenRows; ++row) {
        // Each blank takes the colour of the next glyph on its row, so the
        // blanks inside a text need no colour change of their own.
        std::array<Cell, ScreenColumns> cells;
        Colour next = StartupColour;
        for (int column = ScreenColumns - 1; column >= 0; --column) {
            Cell cell = screen_.At(column, row);
            if (cell.glyph == ' ' || cell.glyph == 0) {
                cell = Cell{' ', next};
            } else {
                next = cell.colour;
            }
            cells[column] = cell;
        }
        auto& shown = shown_[row];
        for (int column = 0; column < ScreenColumns; ++column) {
            const Cell& cell = cells[column];
            if (LooksSame(cell, shown[column])) continue;
            if (row == lines_ - 1 && column == columns_ - 1 && scrollsAtLastCell_) continue;
            // A short gap on the same row costs fewer bytes rewritten than a
            // cursor move, when its cells need no colour change.
            if (cursorRow_ == row && column > cursorColumn_ && column - cursorColumn_ <= 3) {
                bool cheap = true;
                for (int c = cursorColumn_; c < column && cheap; ++c) {
                    cheap =
                        shown[c].glyph == ' ' || shown[c].colour == colourShown_ || !hasColours_;
                }
                if (cheap) {
                    for (int c = cursorColumn_; c < column; ++c) PutGlyph(shown[c].glyph);
                }
            }
            MoveTo(row, column);
            SetColour(cell.colour);
            PutGlyph(cell.glyph);
            shown[column] = cell;
        }
    }
    MoveTo(screen_.CursorRow(), screen_.CursorColumn());
    FlushOutput();
}

void TerminalConsole::FillInput() {
    char bytes[256];
    for (;;) {
        ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
        if (n > 0) {
            input_.append(bytes, static_cast<std::size_t>(n));
            if (static_cast<std::size_t>(n) < sizeof bytes) return;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return;
        }
    }
}

// How the input waiting starts: a described key (its length), a lone
// beginning that may yet become one, or neither.
TerminalConsole::Match TerminalConsole::MatchKey(std::size_t& length, TerminalKey& key) const {
    Match match = Match::None;
    length = 0;
    for (const auto& described : keys_) {
        const std::string& sequence = described.sequence;
        if (input_.size() >= sequence.size()) {
            if (sequence.size() > length && input_.compare(0, sequence.size(), sequence) == 0) {
                length = sequence.size();
                key = described.key;
                match = Match::Whole;
            }
        } else if (match == Match::None && sequence.compare(0, input_.size(), input_) == 0) {
            match = Match::Beginning;
        }
    }
    return match;
}

std::optional<KeyInput> TerminalConsole::TakeInput(bool wait) {
    FillInput();
    if (input_.empty()) return std::nullopt;
    std::size_t length;
    TerminalKey key;
    Match match = MatchKey(length, key);
    // The rest of a key's sequence, or of a character, may still be on its
    // way: it is waited for up to the escape delay, as terminal programs do.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(EscapeDelayMs);
    while (wait && (match == Match::Beginning || (input_ == "\033" && match != Match::Whole))) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0) break;
        struct pollfd terminal {
            STDIN_FILENO, POLLIN, 0
        };
        if (poll(&terminal, 1, static_cast<int>(left)) <= 0) break;
        std::size_t before = input_.size();
        FillInput();
        if (input_.size() == before) break;  // hung up
        match = MatchKey(length, key);
    }
    if (match == Match::Whole) {
        input_.erase(0, length);
        return KeyInput::Key(key);
    }
    auto lead = static_cast<unsigned char>(input_[0]);
    std::size_t size = 1;
    if (utf8_ && lead >= 0xC0) size = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    char32_t value = size == 1 ? lead : lead & (0x3F >> (size - 1));
    std::size_t i = 1;
    for (; i < size && i < input_.size(); ++i) {
        auto byte = static_cast<unsigned char>(input_[i]);
        if ((byte & 0xC0) != 0x80) break;
        value = value << 6 | (byte & 0x3F);
    }
    if (i < size) value = 0xFFFD;  // cut short or malformed: one unknown character
    input_.erase(0, i);
    return KeyInput::Char(value);
}

std::optional<KeyPress> TerminalConsole::TryDecodeKey() {
    std::optional<KeyInput> first = TakeInput(true);
    if (!first) return std::nullopt;
    return DecodeKey(*first, [this] { return TakeInput(false); });
}

void TerminalConsole::WaitForInput(int timeoutMs) {
    struct pollfd terminal {
        STDIN_FILENO, POLLIN, 0
    };
    WaitWithSignals(&terminal, 1, timeoutMs);
    // The terminal hung up and every key it sent has been read: end as
    // SIGHUP does, which may never come (another process can hold the
    // terminal's session).
    if ((terminal.revents & (POLLHUP | POLLERR | POLLNVAL)) && arrivedSignals == 0 &&
        !KeyWaiting()) {
        throw ProgramEnd{ProgramEnd::Why::Signal, SIGHUP};
    }
}

void TerminalConsole::WaitForKey() {
    if (!fullScreen_) throw ConsoleUnavailable("keys are read only in full-screen mode");
    for (;;) {
        TakeSignals();
        if (!pending_) pending_ = TryDecodeKey();
        if (pending_ && TooSmall()) {
            int code = pending_->code;
            pending_.reset();
            if (code == 'q' || code == 'Q' || code == key::Escape) {
                throw ProgramEnd{ProgramEnd::Why::Quit};
            }
            if (code == key::Break) throw ProgramEnd{ProgramEnd::Why::Break};
            if (code == key::Suspend) Suspend();
            continue;
        }
        if (pending_) return;
        Render();
        WaitForInput(-1);
    }
}

bool TerminalConsole::KeyWaiting() {
    if (!pending_ && fullScreen_) pending_ = TryDecodeKey();
    return pending_.has_value();
}

KeyPress TerminalConsole::NextKey() {
    WaitForKey();
    KeyPress press = *pending_;
    pending_.reset();
    return press;
}

}  // namespace talviron
