#include "screen/terminal_console.hpp"

// The only file that speaks to the terminal.
#define NCURSES_WIDECHAR 1
#include <fcntl.h>
#include <langinfo.h>
#include <ncursesw/curses.h>
#include <ncursesw/term.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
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

void OnSignal(int signal, siginfo_t* info, void*) {
    if (signal == SIGINT) breakFromTerminal = info != nullptr && info->si_code == SI_KERNEL;
    arrivedSignals.fetch_or(std::uint64_t{1} << (signal - 1));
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
    ppoll(fds, count, timeoutMs < 0 ? nullptr : &timeout, &waitMask);
}

// PC colour numbers run blue-green-cyan-red; curses' run red-green-yellow-blue.
constexpr short CursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

TerminalKey TerminalKeyOf(int curses_key) {
    switch (curses_key) {
        case KEY_UP:
            return TerminalKey::Up;
        case KEY_DOWN:
            return TerminalKey::Down;
        case KEY_LEFT:
            return TerminalKey::Left;
        case KEY_RIGHT:
            return TerminalKey::Right;
        case KEY_HOME:
            return TerminalKey::Home;
        case KEY_END:
            return TerminalKey::End;
        case KEY_PPAGE:
            return TerminalKey::PageUp;
        case KEY_NPAGE:
            return TerminalKey::PageDown;
        case KEY_IC:
            return TerminalKey::Insert;
        case KEY_DC:
            return TerminalKey::Delete;
        case KEY_ENTER:
            return TerminalKey::Enter;
        case KEY_BACKSPACE:
            return TerminalKey::Backspace;
        default:
            break;
    }
    if (curses_key >= KEY_F(1) && curses_key <= KEY_F(12)) {
        return static_cast<TerminalKey>(static_cast<int>(TerminalKey::F1) + curses_key - KEY_F(1));
    }
    return TerminalKey::Other;
}

bool GetChar(wint_t& ch, int& kind) {
    kind = wget_wch(stdscr, &ch);
    return kind != ERR;
}

KeyInput AsInput(wint_t ch, int kind) {
    if (kind == KEY_CODE_YES) return KeyInput::Key(TerminalKeyOf(static_cast<int>(ch)));
    return KeyInput::Char(static_cast<char32_t>(ch));
}

std::optional<KeyInput> NextInput() {
    wint_t ch;
    int kind;
    if (!GetChar(ch, kind)) return std::nullopt;
    return AsInput(ch, kind);
}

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

// Whether the tty driver shows a typed Ctrl-C itself (as ^C).
bool TerminalEchoesControlKeys() {
    struct termios modes {};
    return tcgetattr(STDIN_FILENO, &modes) == 0 && (modes.c_lflag & ECHO) &&
           (modes.c_lflag & ECHOCTL);
}

}  // namespace

TerminalConsole::TerminalConsole() {
    // Only the character set and the system's messages (strerror) follow
    // the user's locale: loading the other categories costs a dozen opens.
    std::setlocale(LC_CTYPE, "");
    std::setlocale(LC_MESSAGES, "");
    utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

TerminalConsole::~TerminalConsole() {
    EndCurses();
}

void TerminalConsole::SetMode(DisplayMode mode) {
    Console::SetMode(mode);
    if (mode == DisplayMode::FullScreen) {
        StartCurses();
    } else {
        EndCurses();
    }
}

void TerminalConsole::StartCurses() {
    if (cursesActive_) return;
    InstallSignals();
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        throw ConsoleUnavailable("the full screen needs a terminal on standard input and output");
    }
    struct winsize size {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 &&
        (size.ws_col < ScreenColumns || size.ws_row < ScreenRows)) {
        // Ask an xterm-like terminal to make its window 80x50; others ignore it.
        std::fputs("\033[8;50;80t", stdout);
        std::fflush(stdout);
    }
    SCREEN* screen = newterm(nullptr, stdout, stdin);
    if (screen == nullptr) {
        throw ConsoleUnavailable("the terminal type is not known");
    }
    if (const char* move = tigetstr(const_cast<char*>("cup"));
        move == nullptr || move == (char*)-1) {
        endwin();
        delscreen(screen);
        std::fflush(stdout);
        const char* name = std::getenv("TERM");
        throw ConsoleUnavailable(std::string("the terminal type ") + (name ? name : "") +
                                 " cannot place the cursor");
    }
    screenHandle_ = screen;
    cursesActive_ = true;
    raw();  // Ctrl-C and Ctrl-Z arrive as keys; the program acts on them itself
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    set_escdelay(25);
    if (has_colors()) {
        start_color();
        use_default_colors();
        brightAsBold_ = COLORS < 16;
        for (short c = 0; c < 16; ++c) {
            short fg = CursesColour[c % 8];
            if (c >= 8 && !brightAsBold_) fg = static_cast<short>(fg + 8);
            init_pair(static_cast<short>(c + 1), fg, -1);
        }
    }
    fullRedraw_ = true;
}

void TerminalConsole::EndCurses() {
    if (!cursesActive_) return;
    endwin();
    RestoreCursorShape();
    delscreen(static_cast<SCREEN*>(screenHandle_));
    screenHandle_ = nullptr;
    cursesActive_ = false;
    std::fflush(stdout);
}

void TerminalConsole::RestoreCursorShape() {
    if (!cursorShapeSet_) return;
    if (const char* reset = tigetstr(const_cast<char*>("Se")); reset && reset != (char*)-1) {
        putp(reset);
    }
    cursorShapeSet_ = false;
}

void TerminalConsole::SetCursorShape() {
    if (!cursesActive_ || cursorShapeSet_) return;
    curs_set(1);
    const char* shape = tigetstr(const_cast<char*>("Ss"));
    if (shape != nullptr && shape != (char*)-1) {
        putp(tiparm(shape, 4));  // steady underline
        cursorShapeSet_ = true;
    }
}

void TerminalConsole::WriteLine(std::string_view text) {
    std::string ascii;
    if (!utf8_) text = ascii = AsciiOnly(text);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void TerminalConsole::Delay(int milliseconds) {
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
    if (signalsInstalled && sigpending(&pending) == 0) {
        sigandset(&pending, &pending, &handledSignals);
        if (!sigisemptyset(&pending)) WaitWithSignals(nullptr, 0, 0);
    }
    std::uint64_t arrived = arrivedSignals.exchange(0);
    for (int signal = 1; arrived != 0; ++signal, arrived >>= 1) {
        if (arrived & 1) HandleSignal(signal);
    }
}

bool TerminalConsole::TooSmall() const {
    return COLS < ScreenColumns || LINES < ScreenRows;
}

void TerminalConsole::Resize() {
    struct winsize size {};
    // resizeterm queues a KEY_RESIZE of its own: call it only for a new size.
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0 &&
        (size.ws_row != LINES || size.ws_col != COLS)) {
        resizeterm(size.ws_row, size.ws_col);
    }
    fullRedraw_ = true;
}

void TerminalConsole::HandleSignal(int signal) {
    switch (signal) {
        case SIGWINCH:
            if (cursesActive_) Resize();
            break;
        case SIGTSTP:
            Suspend();
            break;
        case SIGCONT:
            if (cursesActive_) Resize();
            break;
        case SIGINT: {
            // A Ctrl-C typed outside the full screen has been shown by the
            // terminal already.
            bool shown = !cursesActive_ && breakFromTerminal && TerminalEchoesControlKeys();
            throw ProgramEnd{ProgramEnd::Why::Break, 0, shown};
        }
        default:
            throw ProgramEnd{ProgramEnd::Why::Signal, signal};
    }
}

void TerminalConsole::Suspend() {
    bool wasActive = cursesActive_;
    bool hadShape = cursorShapeSet_;
    if (wasActive) {
        endwin();
        RestoreCursorShape();
        std::fflush(stdout);
    }
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    InstallDefault(SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    raise(SIGTSTP);  // stops here until continued
    sigprocmask(SIG_BLOCK, &stop, nullptr);
    InstallHandler(SIGTSTP, OnSignal);
    if (wasActive) {
        refresh();
        Resize();
        if (hadShape) SetCursorShape();
    }
}

void TerminalConsole::RenderTooSmall() {
    erase();
    std::string need = "TALVIRON needs a terminal of at least 80x50;";
    std::string have = "this one is " + std::to_string(COLS) + "x" + std::to_string(LINES) + ".";
    std::string hint = "Make it larger, or press Q to quit.";
    int row = LINES / 2 - 1;
    for (const std::string* line : {&need, &have, &hint}) {
        int column = std::max(0, (COLS - static_cast<int>(line->size())) / 2);
        mvaddnstr(std::max(0, row++), column, line->c_str(), COLS);
    }
    refresh();
    fullRedraw_ = true;
}

void TerminalConsole::Render() {
    if (!cursesActive_) return;
    if (screen_.TakeBells() > 0) beep();
    if (TooSmall()) {
        RenderTooSmall();
        return;
    }
    if (fullRedraw_) {
        clearok(curscr, TRUE);
        erase();
    }
    for (int row = 0; row < ScreenRows; ++row) {
        // A blank looks the same in every foreground colour over the default
        // background, so each blank takes the colour of the next glyph on its
        // row: a redraw then repaints no blank whose colour alone changed, and
        // the blanks inside a text need no colour change of their own.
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
        for (int column = 0; column < ScreenColumns; ++column) {
            const Cell& cell = cells[column];
            if (!fullRedraw_ && cell == shown_[row][column]) continue;
            shown_[row][column] = cell;
            attr_t attributes = A_NORMAL;
            short pair = 0;
            if (cell.colour != StartupColour && has_colors()) {
                pair = static_cast<short>(cell.colour + 1);
                if (brightAsBold_ && cell.colour >= 8) attributes |= A_BOLD;
            }
            if (utf8_) {
                wchar_t text[2] = {static_cast<wchar_t>(GlyphOf(cell.glyph)), L'\0'};
                cchar_t cc;
                setcchar(&cc, text, attributes, pair, nullptr);
                mvadd_wch(row, column, &cc);
            } else {
                mvaddch(
                    row, column,
                    static_cast<chtype>(AsciiStandIn(cell.glyph)) | attributes | COLOR_PAIR(pair));
            }
        }
    }
    fullRedraw_ = false;
    move(screen_.CursorRow(), screen_.CursorColumn());
    refresh();
}

std::optional<KeyPress> TerminalConsole::TryDecodeKey() {
    wint_t ch;
    int kind;
    if (!GetChar(ch, kind)) return std::nullopt;
    if (kind == KEY_CODE_YES && ch == KEY_RESIZE) {
        // curses has taken the new size already; resizing again would
        // queue another KEY_RESIZE, and so on without end.
        fullRedraw_ = true;
        return std::nullopt;
    }
    return DecodeKey(AsInput(ch, kind), NextInput);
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
    if (!cursesActive_) throw ConsoleUnavailable("keys are read only in full-screen mode");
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
    if (!pending_ && cursesActive_) pending_ = TryDecodeKey();
    return pending_.has_value();
}

KeyPress TerminalConsole::NextKey() {
    WaitForKey();
    KeyPress press = *pending_;
    pending_.reset();
    return press;
}

}  // namespace talviron
