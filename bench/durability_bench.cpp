// What the flush to the disk after each write costs: one edit (C, a value,
// Enter, Escape) and one M, each with its redraw, with and without fdatasync.
// Run from a directory on a real disk: on tmpfs the flush costs nothing.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "session/session.hpp"
#include "control/startup.hpp"
#include "editing/command_prompt.hpp"
#include "screen/memory_console.hpp"

namespace {

using namespace talviron;

int NoFlush(int) {
    return 0;
}

const FileOps& OpsFor(bool flush) {
    static const FileOps withoutFlush = [] {
        FileOps ops = PosixFileOps();
        ops.fdatasync = NoFlush;
        return ops;
    }();
    return flush ? PosixFileOps() : withoutFlush;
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
    SaveFile file(path, OpsFor(flush));
    MemoryConsole console;
    ProgramState state{.console = console, .file = file, .fileName = path};
    ChooseLayout(state);
    CountPlayers(state);
    for (auto _ : bench) {
        console.Type(keys);
        CommandPrompt(state);
        if (console.KeysLeft() != 0) throw std::logic_error("keys left over");
    }
    if (file.TakeFailure()) bench.SkipWithError("a write failed");
    bench.SetLabel(flush ? "fdatasync" : "no flush");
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
