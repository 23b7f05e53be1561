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
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

#include "screen/glyphs.hpp"

namespace talviron {
namespace {

// Signals are turned into bytes on a pipe, read where the program waits, so
// that nothing but a write(2) happens inside a handler.
int signalPipe[2] = {-1, -1};

void OnSignal(int signal) {
    int saved = errno;
    auto byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] ssize_t n = write(signalPipe[1], &byte, 1);
    errno = saved;
}

constexpr int HandledSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGTSTP, SIGCONT};

void InstallHandler(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

void OpenSignalPipe() {
    if (signalPipe[0] >= 0) return;
    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    for (int signal : HandledSignals) InstallHandler(signal, OnSignal);
}

// PC colour numbers run blue-green-cyan-red; curses' run red-green-yellow-blue.
constexpr short CursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

std::optional<int> ScanCodeOf(int curses_key) {
    switch (curses_key) {
        case KEY_UP:
            return scan::Up;
        case KEY_DOWN:
            return scan::Down;
        case KEY_LEFT:
            return scan::Left;
        case KEY_RIGHT:
            return scan::Right;
        case KEY_HOME:
            return scan::Home;
        case KEY_END:
            return scan::End;
        case KEY_PPAGE:
            return scan::PageUp;
        case KEY_NPAGE:
            return scan::PageDown;
        case KEY_IC:
            return scan::Insert;
        case KEY_DC:
            return scan::Delete;
        case KEY_F(11):
            return scan::F11;
        case KEY_F(12):
            return scan::F12;
        default:
            break;
    }
    if (curses_key >= KEY_F(1) && curses_key <= KEY_F(10)) return scan::F1 + curses_key - KEY_F(1);
    return std::nullopt;
}

bool GetChar(wint_t& ch, int& kind) {
    kind = wget_wch(stdscr, &ch);
    return kind != ERR;
}

}  // namespace

TerminalConsole::TerminalConsole() {
    std::setlocale(LC_ALL, "");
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
    OpenSignalPipe();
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
    if (cursorShapeSet_) {
        if (const char* reset = tigetstr(const_cast<char*>("Se")); reset && reset != (char*)-1) {
            putp(reset);
        }
        cursorShapeSet_ = false;
    }
    delscreen(static_cast<SCREEN*>(screenHandle_));
    screenHandle_ = nullptr;
    cursesActive_ = false;
    std::fflush(stdout);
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
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void TerminalConsole::Delay(int milliseconds) {
    // From the banner on, signals end the program through the key waits.
    OpenSignalPipe();
    using namespace std::chrono;
    auto end = steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // Keys typed meanwhile stay queued; signals are acted on.
    for (auto now = steady_clock::now(); now < end; now = steady_clock::now()) {
        struct pollfd p {
            signalPipe[0], POLLIN, 0
        };
        poll(&p, 1,
             static_cast<int>(duration_cast<std::chrono::milliseconds>(end - now).count() + 1));
        unsigned char signal;
        while (read(signalPipe[0], &signal, 1) == 1) HandleSignal(signal);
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
        case SIGINT:
            throw ProgramEnd{ProgramEnd::Why::Break};
        default:
            throw ProgramEnd{ProgramEnd::Why::Signal, signal};
    }
}

void TerminalConsole::Suspend() {
    bool wasActive = cursesActive_;
    bool hadShape = cursorShapeSet_;
    if (wasActive) {
        endwin();
        if (hadShape) {
            if (const char* reset = tigetstr(const_cast<char*>("Se"));
                reset && reset != (char*)-1) {
                putp(reset);
            }
            cursorShapeSet_ = false;
        }
        std::fflush(stdout);
    }
    InstallHandler(SIGTSTP, SIG_DFL);
    raise(SIGTSTP);  // stops here until continued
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
    if (kind == KEY_CODE_YES) {
        if (ch == KEY_ENTER) return KeyPress{key::Enter, 0};
        if (ch == KEY_BACKSPACE) return KeyPress{key::Backspace, 0};
        if (ch == KEY_RESIZE) {
            // curses has taken the new size already; resizing again would
            // queue another KEY_RESIZE, and so on without end.
            fullRedraw_ = true;
            return std::nullopt;
        }
        if (auto code = ScanCodeOf(static_cast<int>(ch))) return KeyPress{key::Extended, *code};
        return KeyPress{key::Extended, scan::Unknown};
    }
    if (ch == 27) {
        // Escape alone, or the start of an Alt combination or of a sequence
        // that the terminal description does not know: the rest has already
        // arrived if it is one.
        wint_t next;
        if (!GetChar(next, kind)) return KeyPress{key::Escape, 0};
        if (kind == OK && (next == '[' || next == 'O')) {
            bool csi = next == '[';
            while (GetChar(next, kind)) {
                if (kind != OK) break;
                if (!csi || (next >= 0x40 && next <= 0x7E)) break;
            }
        }
        return KeyPress{key::Extended, scan::Unknown};
    }
    if (ch == 10 || ch == 13) return KeyPress{key::Enter, 0};
    if (ch == 127 || ch == 8) return KeyPress{key::Backspace, 0};
    if (ch < 0x80) return KeyPress{static_cast<int>(ch), 0};
    if (auto byte = ByteOfGlyph(static_cast<char32_t>(ch))) return KeyPress{*byte, 0};
    return KeyPress{key::Extended, scan::Unknown};
}

void TerminalConsole::WaitForInput(int timeoutMs) {
    struct pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signalPipe[0], POLLIN, 0}};
    poll(fds, 2, timeoutMs);
    // The terminal hung up and every key it sent has been read: end as
    // SIGHUP does, which may never come (another process can hold the
    // terminal's session).
    if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) && !(fds[1].revents & POLLIN) &&
        !KeyWaiting()) {
        throw ProgramEnd{ProgramEnd::Why::Signal, SIGHUP};
    }
}

void TerminalConsole::WaitForKey() {
    if (!cursesActive_) throw ConsoleUnavailable("keys are read only in full-screen mode");
    for (;;) {
        unsigned char signal;
        while (read(signalPipe[0], &signal, 1) == 1) HandleSignal(signal);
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
