// Measures a full-screen program through a real pseudo-terminal of 80x50:
// the bytes it writes for each key and the time from the key to the last
// byte of its answer (the answer ends when the program is quiet for 50 ms).
// The least bytes each step needs come from replaying the same keys on the
// in-memory console and comparing the screens before and after the step.
//
//   pty_measure measure TALVIRON SAVE [HEXEDIT]   the table of BENCHMARKS.md
//   pty_measure run KEYS -- COMMAND ARGS...       send keys, print the bytes
//   pty_measure startup RUNS TALVIRON SAVE HEXEDIT start-up time and memory, side by side
//
// KEYS are written as for the in-memory console: {Down} {Esc} {Enter}.

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "control/program.hpp"
#include "screen/glyphs.hpp"
#include "screen/memory_console.hpp"

namespace {

using namespace talviron;
using Clock = std::chrono::steady_clock;

constexpr int QuietMs = 50;

// The pseudo-terminal side.

struct Child {
    pid_t pid = -1;
    int fd = -1;
};

Child Spawn(const std::vector<std::string>& command) {
    struct winsize size {};
    size.ws_row = 50;
    size.ws_col = 80;
    Child child;
    child.pid = forkpty(&child.fd, nullptr, nullptr, &size);
    if (child.pid < 0) {
        std::perror("forkpty");
        std::exit(1);
    }
    if (child.pid == 0) {
        setenv("TERM", "xterm-256color", 1);
        setenv("TALVIRON_BANNER_MS", "0", 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        std::vector<char*> argv;
        for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        std::perror("execvp");
        _exit(127);
    }
    return child;
}

struct Answer {
    std::size_t bytes = 0;
    double ms = 0;  // from the key (or the start) to the last byte
    bool ended = false;
};

// Reads until the program has been quiet for QuietMs (or has ended).
Answer Collect(const Child& child, Clock::time_point from) {
    Answer answer;
    Clock::time_point last = from;
    char buffer[65536];
    for (;;) {
        struct pollfd p {
            child.fd, POLLIN, 0
        };
        if (poll(&p, 1, QuietMs) == 0) break;
        ssize_t n = read(child.fd, buffer, sizeof buffer);
        if (n <= 0) {
            answer.ended = true;
            break;
        }
        answer.bytes += static_cast<std::size_t>(n);
        last = Clock::now();
    }
    answer.ms = std::chrono::duration<double, std::milli>(last - from).count();
    return answer;
}

// The bytes a terminal sends for one key of the script, in the cursor-key
// mode that curses programs switch on.
std::vector<std::string> TerminalKeys(const std::string& script) {
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < script.size(); ++i) {
        if (script[i] != '{') {
            keys.emplace_back(1, script[i]);
            continue;
        }
        std::size_t close = script.find('}', i);
        std::string name = script.substr(i + 1, close - i - 1);
        i = close;
        if (name == "Down")
            keys.emplace_back("\033OB");
        else if (name == "Up")
            keys.emplace_back("\033OA");
        else if (name == "Right")
            keys.emplace_back("\033OC");
        else if (name == "Esc")
            keys.emplace_back("\033");
        else if (name == "Enter")
            keys.emplace_back("\r");
        else {
            std::fprintf(stderr, "pty_measure: unknown key {%s}\n", name.c_str());
            std::exit(2);
        }
    }
    return keys;
}

Answer Send(const Child& child, const std::string& key) {
    Clock::time_point sent = Clock::now();
    if (write(child.fd, key.data(), key.size()) != static_cast<ssize_t>(key.size())) {
        std::perror("write");
    }
    return Collect(child, sent);
}

int Finish(Child& child) {
    Collect(child, Clock::now());
    int status = 0;
    waitpid(child.pid, &status, 0);
    close(child.fd);
    return status;
}

// The in-memory replay.

struct Snapshot {
    std::vector<Cell> cells;
    int column = 0;
    int row = 0;
};

Snapshot Take(const ScreenModel& screen) {
    Snapshot s;
    for (int r = 0; r < ScreenRows; ++r) {
        for (int c = 0; c < ScreenColumns; ++c) s.cells.push_back(screen.At(c, r));
    }
    s.column = screen.CursorColumn();
    s.row = screen.CursorRow();
    return s;
}

// The screen as each key is taken: snapshot i is what the terminal shows
// when key i arrives.
class SnapshotConsole : public MemoryConsole {
  public:
    std::vector<Snapshot> snapshots;

  protected:
    KeyPress NextKey() override {
        snapshots.push_back(Take(Screen()));
        return MemoryConsole::NextKey();
    }
};

std::size_t Utf8Length(char32_t c) {
    return c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
}

std::size_t CursorMoveBytes(int column, int row) {  // ESC [ row ; column H
    return 4 + std::to_string(row + 1).size() + std::to_string(column + 1).size();
}

bool Blank(const Cell& c) {
    return c.glyph == ' ' || c.glyph == 0;
}

bool Same(const Cell& a, const Cell& b) {
    return (Blank(a) && Blank(b)) || a == b;
}

// The least a terminal needs to go from a to b: the changed cells, one cursor
// move per run of them, one colour change (ESC [ 3x m) per colour run, and
// the cursor put where b has it.
std::size_t LeastBytes(const Snapshot& a, const Snapshot& b) {
    std::size_t bytes = 0;
    int colour = -1;
    int atColumn = a.column, atRow = a.row;  // where the terminal's cursor is
    for (int r = 0; r < ScreenRows; ++r) {
        for (int c = 0; c < ScreenColumns; ++c) {
            const Cell& now = b.cells[static_cast<std::size_t>(r * ScreenColumns + c)];
            if (Same(a.cells[static_cast<std::size_t>(r * ScreenColumns + c)], now)) continue;
            if (atRow != r || atColumn != c) bytes += CursorMoveBytes(c, r);
            if (!Blank(now) && now.colour != colour) {
                bytes += 5;
                colour = now.colour;
            }
            bytes += Blank(now) ? 1 : Utf8Length(GlyphOf(now.glyph));
            atRow = r;
            atColumn = c + 1;
        }
    }
    if (atRow != b.row || atColumn != b.column) bytes += CursorMoveBytes(b.column, b.row);
    return bytes;
}

std::vector<Snapshot> Replay(const std::string& save, const std::string& script) {
    std::string copy = save + ".replay";
    std::filesystem::copy_file(save, copy, std::filesystem::copy_options::overwrite_existing);
    SnapshotConsole console;
    console.Type(script);
    ProgramOptions options;
    options.bannerMs = 0;
    RunProgram({copy}, console, options);
    std::filesystem::remove(copy);
    return console.snapshots;
}

// The measurement.

struct Step {
    const char* name;
    std::string keys;  // as for the in-memory console
    bool perKey;       // figures per key (the 200 marker moves) or for the whole step
};

double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[index];
}

void PrintRow(const char* name, double bytes, double least, double p50, double p99) {
    if (least > 0) {
        std::printf("| %-34s | %9.0f | %9.0f | %6.2f | %8.3f | %8.3f |\n", name, bytes, least,
                    bytes / least, p50, p99);
    } else {
        std::printf("| %-34s | %9.0f | %9.0f | %6s | %8.3f | %8.3f |\n", name, bytes, least, "-",
                    p50, p99);
    }
}

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

int Measure(const std::string& talviron, const std::string& save, const std::string& hexedit) {
    const std::vector<Step> steps = {
        {"C (field menu)", "C", false},
        {"Down in the field menu (x200)", Repeat("{Down}", 200), true},
        {"Escape (end the field menu)", "{Esc}", false},
        {"Edit: C, Down, Space, 150, Enter", "C{Down} 150{Enter}", false},
        {"Escape (end the field menu)", "{Esc}", false},
        {"M (max values)", "M", false},
        {"P (next player)", "P", false},
        {"Q (quit)", "Q", false},
    };
    std::string script;
    for (const Step& s : steps) script += s.keys;
    std::vector<Snapshot> snaps = Replay(save, script);

    std::string copy = save + ".pty";
    std::filesystem::copy_file(save, copy, std::filesystem::copy_options::overwrite_existing);
    std::printf("| %-34s | %9s | %9s | %6s | %8s | %8s |\n", "step (talviron)", "bytes", "least",
                "ratio", "p50 ms", "p99 ms");
    std::printf("|%s|%s|%s|%s|%s|%s|\n", std::string(36, '-').c_str(), std::string(11, '-').c_str(),
                std::string(11, '-').c_str(), std::string(8, '-').c_str(),
                std::string(10, '-').c_str(), std::string(10, '-').c_str());
    Clock::time_point start = Clock::now();
    Child child = Spawn({talviron, copy});
    Answer startup = Collect(child, start);
    Snapshot blank = Take(ScreenModel());
    PrintRow("Start-up paint", static_cast<double>(startup.bytes),
             static_cast<double>(LeastBytes(blank, snaps[0])), startup.ms, startup.ms);

    std::size_t key = 0;  // index into the snapshots: the screen before key
    for (const Step& step : steps) {
        std::vector<std::string> keys = TerminalKeys(step.keys);
        std::vector<double> times;
        double bytes = 0, least = 0;
        for (const std::string& k : keys) {
            Answer a = Send(child, k);
            times.push_back(a.ms);
            bytes += static_cast<double>(a.bytes);
            if (key + 1 < snaps.size())
                least += static_cast<double>(LeastBytes(snaps[key], snaps[key + 1]));
            ++key;
        }
        if (std::strcmp(step.name, "Q (quit)") == 0) {
            // The normal screen given back and the farewell line: no cells to compare.
            least = static_cast<double>(std::strlen("Thanks for using TALVIRON!\r\n"));
        }
        // Bytes per key for the repeated move, per step otherwise; times per key.
        double n = step.perKey ? static_cast<double>(keys.size()) : 1.0;
        PrintRow(step.name, bytes / n, least / n, Percentile(times, 0.5), Percentile(times, 0.99));
        if (step.perKey) {
            std::printf("|   %-32s |           |           |        |          | %8.3f |\n",
                        "(slowest of the 200)", *std::max_element(times.begin(), times.end()));
        }
    }
    int status = Finish(child);
    std::printf("\nexit status %d; start-up to the full screen %.2f ms\n",
                WIFEXITED(status) ? WEXITSTATUS(status) : -1, startup.ms);

    if (!hexedit.empty()) {
        std::filesystem::copy_file(save, copy, std::filesystem::copy_options::overwrite_existing);
        std::printf("\n| %-34s | %9s | %9s | %8s | %8s |\n", "step (hexedit)", "bytes",
                    "talviron/hexedit", "p50 ms", "p99 ms");
        start = Clock::now();
        Child hex = Spawn({hexedit, copy});
        Answer paint = Collect(hex, start);
        std::vector<double> times;
        double bytes = 0;
        for (int i = 0; i < 200; ++i) {
            Answer a = Send(hex, "\033OB");
            times.push_back(a.ms);
            bytes += static_cast<double>(a.bytes);
        }
        std::printf("| %-34s | %9zu | %16.2f | %8.3f | %8.3f |\n", "Start-up paint", paint.bytes,
                    static_cast<double>(startup.bytes) / static_cast<double>(paint.bytes), paint.ms,
                    paint.ms);
        std::printf("| %-34s | %9.0f | %16s | %8.3f | %8.3f |\n", "Down (cursor move, x200)",
                    bytes / 200, "see above", Percentile(times, 0.5), Percentile(times, 0.99));
        kill(hex.pid, SIGTERM);
        Finish(hex);
    }
    std::filesystem::remove(copy);
    return 0;
}

// Private_Dirty of a running process in kB (from /proc/PID/smaps_rollup).
long PrivateDirtyKb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string name;
    long kb = -1;
    while (in >> name) {
        if (name == "Private_Dirty:" && in >> kb) return kb;
        in.ignore(1 << 20, '\n');
    }
    return kb;
}

struct Startup {
    std::vector<double> ms;
    std::vector<double> dirtyKb;
};

// One start: the time from the fork to the last byte of the first paint,
// and the private dirty memory once the program waits for its first key.
void StartOnce(const std::vector<std::string>& command, const std::string& quitKey, Startup& into) {
    Clock::time_point start = Clock::now();
    Child child = Spawn(command);
    Answer paint = Collect(child, start);
    into.ms.push_back(paint.ms);
    into.dirtyKb.push_back(static_cast<double>(PrivateDirtyKb(child.pid)));
    if (quitKey.empty()) {
        kill(child.pid, SIGTERM);
    } else if (write(child.fd, quitKey.data(), quitKey.size()) < 0) {
        std::perror("write");
    }
    Finish(child);
}

// Both programs started in turn, RUNS times each, so that the machine's
// load falls on both alike.
int MeasureStartup(int runs, const std::string& talviron, const std::string& save,
                   const std::string& hexedit) {
    std::string copy = save + ".startup";
    std::filesystem::copy_file(save, copy, std::filesystem::copy_options::overwrite_existing);
    Startup ours, theirs;
    for (int i = 0; i < runs; ++i) {
        StartOnce({talviron, copy}, "Q", ours);
        StartOnce({hexedit, copy}, "", theirs);
    }
    std::filesystem::remove(copy);
    std::printf("| %-10s | %8s | %8s | %8s | %16s |\n", "program", "p10 ms", "p50 ms", "p90 ms",
                "Private_Dirty kB");
    std::printf("|%s|%s|%s|%s|%s|\n", std::string(12, '-').c_str(), std::string(10, '-').c_str(),
                std::string(10, '-').c_str(), std::string(10, '-').c_str(),
                std::string(18, '-').c_str());
    for (auto [name, s] : {std::pair{"talviron", &ours}, std::pair{"hexedit", &theirs}}) {
        std::printf("| %-10s | %8.2f | %8.2f | %8.2f | %16.0f |\n", name, Percentile(s->ms, 0.1),
                    Percentile(s->ms, 0.5), Percentile(s->ms, 0.9), Percentile(s->dirtyKb, 0.5));
    }
    std::printf("\nstart-up time ratio talviron/hexedit (p50): %.2f\n",
                Percentile(ours.ms, 0.5) / Percentile(theirs.ms, 0.5));
    std::printf("Private_Dirty ratio talviron/hexedit (p50): %.2f\n",
                Percentile(ours.dirtyKb, 0.5) / Percentile(theirs.dirtyKb, 0.5));
    return 0;
}

// Sends the keys, each once the program is quiet, then waits for its end.
int RunKeys(const std::string& script, const std::vector<std::string>& command) {
    Child child = Spawn(command);
    std::size_t bytes = Collect(child, Clock::now()).bytes;
    for (const std::string& k : TerminalKeys(script)) bytes += Send(child, k).bytes;
    int status = Finish(child);
    std::printf("%zu bytes written to the terminal\n", bytes);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 3 && args[0] == "measure") {
        return Measure(args[1], args[2], args.size() > 3 ? args[3] : "");
    }
    if (args.size() == 5 && args[0] == "startup") {
        return MeasureStartup(std::max(1, std::atoi(args[1].c_str())), args[2], args[3], args[4]);
    }
    if (args.size() >= 4 && args[0] == "run" && args[2] == "--") {
        return RunKeys(args[1], std::vector<std::string>(args.begin() + 3, args.end()));
    }
    std::fprintf(stderr,
                 "usage: pty_measure measure TALVIRON SAVE [HEXEDIT]\n"
                 "       pty_measure run KEYS -- COMMAND ARGS...\n"
                 "       pty_measure startup RUNS TALVIRON SAVE HEXEDIT\n");
    return 2;
}
