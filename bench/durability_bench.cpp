// What the flush to the disk costs: one edit (C, a value, Enter, Escape) and
// one M, each followed by the main loop's redraw, as the program runs them:
// SaveFile::Flush once per command, before the screen shows its result (in
// DrawStatusScreen). Arg 1 flushes with fdatasync, arg 0 with a no-op; the
// fdatasync counter is the real flushes per command.
// Run from a directory on a real disk: on tmpfs the flush costs nothing.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "editing/command_prompt.hpp"
#include "screen/memory_console.hpp"
#include "screen/status_screen.hpp"
#include "session/session.hpp"

namespace {

using namespace talviron;

long flushes = 0;

int CountedFlush(int fd) {
    ++flushes;
    return ::fdatasync(fd);
}

int NoFlush(int) {
    return 0;
}

const FileOps& OpsFor(bool flush) {
    static const FileOps counted = [] {
        FileOps ops = PosixFileOps();
        ops.fdatasync = CountedFlush;
        return ops;
    }();
    static const FileOps withoutFlush = [] {
        FileOps ops = PosixFileOps();
        ops.fdatasync = NoFlush;
        return ops;
    }();
    return flush ? counted : withoutFlush;
}

// A scratch copy of the DOOM 1.9 fixture, in the working directory.
std::string ScratchSave() {
    std::string path = "durability-bench-" + std::to_string(getpid()) + ".dsg";
    std::filesystem::copy_file(TALVIRON_FIXTURE, path,
                               std::filesystem::copy_options::overwrite_existing);
    return path;
}

void RunCommand(benchmark::State& bench, const char* keys) {
    const bool flush = bench.range(0) != 0;
    std::string path = ScratchSave();
    {
        SaveFile file(path, OpsFor(flush));
        MemoryConsole console;
        Session session{.save = Savegame{.file = file}, .fileName = path};
        StartSession(session);
        DrawStatusScreen(console, session);
        flushes = 0;
        for (auto _ : bench) {
            // One turn of the main loop (RunMainLoop): the command, then the redraw.
            console.Type(keys);
            CommandPrompt(console, session);
            DrawStatusScreen(console, session);
            if (console.KeysLeft() != 0) throw std::logic_error("keys left over");
        }
        bench.counters["fdatasync"] =
            benchmark::Counter(static_cast<double>(flushes), benchmark::Counter::kAvgIterations);
        if (file.TakeFailure()) bench.SkipWithError("a write failed");
        bench.SetLabel(flush ? "fdatasync" : "no flush");
    }
    std::filesystem::remove(path);
}

// Health: the record's field and the body's, two writes.
void Edit(benchmark::State& bench) {
    RunCommand(bench, "C 150\n{Esc}");
}
// M: 27 writes.
void MaxValuesCommand(benchmark::State& bench) {
    RunCommand(bench, "M");
}

BENCHMARK(Edit)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(MaxValuesCommand)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
