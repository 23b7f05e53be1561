// In-process costs: one status-screen draw into the in-memory console, one
// field read, one field write, one whole M, on a copy of a real DOOM 1.9 save.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "editing/max_values.hpp"
#include "savegame/fields.hpp"
#include "savegame/player_writes.hpp"
#include "screen/memory_console.hpp"
#include "screen/status_screen.hpp"
#include "session/session.hpp"

namespace {

using namespace talviron;

// A scratch copy of the fixture, in the working directory (a real disk, so
// the flush after each write costs what it costs the user).
class Scratch {
  public:
    Scratch() : path_("talviron-bench-" + std::to_string(getpid()) + ".dsg") {
        std::filesystem::copy_file(TALVIRON_FIXTURE, path_,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    ~Scratch() { std::filesystem::remove(path_); }
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};

struct Opened {
    Scratch scratch;
    MemoryConsole console;
    SaveFile file{scratch.Path()};
    Session state{.save = Savegame{.file = file}, .fileName = scratch.Path()};
    Opened() { StartSession(state); }
};

void DrawStatusScreenIntoMemory(benchmark::State& bench) {
    Opened s;
    for (auto _ : bench) {
        DrawStatusScreen(s.console, s.state);
        benchmark::DoNotOptimize(s.console.Screen().At(22, 4));
    }
}
BENCHMARK(DrawStatusScreenIntoMemory)->Unit(benchmark::kMicrosecond);

void ReadOneField(benchmark::State& bench) {
    Opened s;
    auto address = *Locate(*s.state.save.layout, s.state.save.anchors, FieldId::Bullets,
                           s.state.current.recordSlot);
    for (auto _ : bench) benchmark::DoNotOptimize(ReadField24(s.file, address).value);
}
BENCHMARK(ReadOneField)->Unit(benchmark::kMicrosecond);

// Bullets: one count, no body to find; flushed to the disk like every write.
void WriteOneField(benchmark::State& bench) {
    Opened s;
    std::uint32_t value = 0;
    for (auto _ : bench)
        benchmark::DoNotOptimize(
            WriteValue(s.state.save, s.state.current, FieldId::Bullets, ++value & 0xFF));
}
BENCHMARK(WriteOneField)->Unit(benchmark::kMicrosecond);

void WholeMaxValues(benchmark::State& bench) {
    Opened s;
    for (auto _ : bench) MaxValues(s.state);
}
BENCHMARK(WholeMaxValues)->Unit(benchmark::kMillisecond);

// One 3-byte write, not flushed: pwrite as before (arg 0) and the write
// through a shared mapping that cannot lengthen the file (arg 1), each with
// a descriptor opened for the write or the one of a command around them all.
void SaveFileWrite(benchmark::State& bench) {
    const bool mapped = bench.range(0) != 0;
    const bool inCommand = bench.range(1) != 0;
    Scratch scratch;
    FileOps ops = PosixFileOps();
    if (!mapped) ops.pwrite = ::pwrite;
    SaveFile file(scratch.Path(), ops);
    const std::uint8_t value[] = {1, 2, 3};
    std::optional<SaveFile::Command> command;
    if (inCommand) command.emplace(file, true);
    for (auto _ : bench) benchmark::DoNotOptimize(file.Write(82, value));
    command.reset();
    if (file.TakeFailure()) bench.SkipWithError("a write failed");
    bench.SetLabel(std::string(mapped ? "mapped" : "pwrite") +
                   (inCommand ? ", in a command" : ", own descriptor"));
}
BENCHMARK(SaveFileWrite)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);

// What a command adds: its descriptor, the identity checks and the lock.
void SaveFileCommand(benchmark::State& bench) {
    Scratch scratch;
    SaveFile file(scratch.Path());
    for (auto _ : bench) {
        SaveFile::Command command(file, true);
        benchmark::DoNotOptimize(command.Ok());
    }
}
BENCHMARK(SaveFileCommand)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
