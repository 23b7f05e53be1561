// Races with other processes on one savegame: a process that truncates the
// file while writes go on, and two processes that read-modify-write the same
// bytes. Each is bounded by counts of runs, never by time.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <new>
#include <string>

#include "fault_support.hpp"
#include "savegame/save_file.hpp"

namespace talviron::faults {
namespace {

// Counters shared with forked children.
template <typename T>
T* SharedCounters() {
    void* memory =
        ::mmap(nullptr, sizeof(T), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return nullptr;
    return new (memory) T{};
}

int WaitFor(pid_t child) {
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct Cutting {
    std::atomic<int> cycles;
    std::atomic<int> lengthened;  // sizes the cutter saw that it never made
    std::atomic<bool> stop;
};

// Cuts the file to 60 bytes and gives it its size back, again and again.
[[noreturn]] void Cut(const std::string& path, off_t size, Cutting& shared) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    int fd = ::open(path.c_str(), O_RDWR);
    for (int i = 0; fd >= 0 && i < 10'000'000 && !shared.stop; ++i) {
        if (::ftruncate(fd, 60) != 0) break;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && st.st_size != 60) ++shared.lengthened;
        if (::ftruncate(fd, size) != 0) break;
        ++shared.cycles;
    }
    ::_exit(0);
}

TEST(SaveFileRace, WritesRacingATruncationNeverLengthenTheFile) {
    const std::int64_t page = ::sysconf(_SC_PAGESIZE);
    const off_t size = static_cast<off_t>(2 * page);
    struct Case {
        const char* name;
        std::int64_t position;
    };
    const Case cases[] = {
        {"in the page the cut keeps", 82},
        {"in a page the cut removes", page + 82},
    };
    constexpr int MinWrites = 20'000;
    constexpr int MaxWrites = 400'000;
    constexpr int MinCycles = 2'000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        support::WriteFile("s.dsg", Image(static_cast<std::size_t>(size), 0x5A));
        Cutting* shared = SharedCounters<Cutting>();
        ASSERT_NE(shared, nullptr);
        pid_t cutter = ::fork();
        ASSERT_GE(cutter, 0);
        if (cutter == 0) Cut("s.dsg", size, *shared);

        SaveFile file("s.dsg");
        const std::uint8_t value[] = {1, 2, 3};
        int writes = 0, made = 0, lengthened = 0;
        while (writes < MaxWrites && (writes < MinWrites || shared->cycles < MinCycles)) {
            made += file.Write(c.position, value) ? 1 : 0;
            ++writes;
            file.TakeFailure();
            struct stat st {};
            if (::stat("s.dsg", &st) == 0 && st.st_size != 60 && st.st_size != size) ++lengthened;
        }
        shared->stop = true;
        EXPECT_EQ(WaitFor(cutter), 0);
        // Whether the last writes met the cut file is the race's: either way.
        static_cast<void>(file.Flush());
        EXPECT_EQ(lengthened + shared->lengthened, 0) << "in " << writes << " writes";
        EXPECT_GE(shared->cycles, MinCycles) << "the cutter ran alongside the writes";
        EXPECT_LT(made, writes) << "some writes met the cut file";
        ::munmap(shared, sizeof(Cutting));
    }
}

struct Start {
    std::atomic<int> ready;
    std::atomic<bool> go;
};

// Adds one to the 32-bit counter at byte 0, times times, each a command of
// its own: the read and the write under one lock.
[[noreturn]] void Count(const std::string& path, int times, Start& start) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    SaveFile file(path);
    ++start.ready;
    while (!start.go) {
    }
    for (int i = 0; i < times; ++i) {
        SaveFile::Command command(file, true);
        std::uint8_t bytes[4];
        if (!command.Ok() || !file.Read(0, bytes)) ::_exit(2);
        std::uint32_t n = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | std::uint32_t{bytes[3]} << 24;
        ++n;
        for (int b = 0; b < 4; ++b) bytes[b] = static_cast<std::uint8_t>(n >> (8 * b));
        if (!file.Write(0, bytes)) ::_exit(3);
    }
    ::_exit(file.TakeFailure() ? 4 : 0);
}

TEST(SaveFileRace, LockedReadModifyWritesOfTwoProcessesLoseNothing) {
    constexpr int Times = 1000;
    ScratchDir dir;
    support::WriteFile("s.dsg", Image(8, 0));
    Start* start = SharedCounters<Start>();
    ASSERT_NE(start, nullptr);
    pid_t children[2];
    for (pid_t& child : children) {
        child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) Count("s.dsg", Times, *start);
    }
    while (start->ready < 2) {
    }
    start->go = true;
    for (pid_t child : children) EXPECT_EQ(WaitFor(child), 0);
    Image after = support::ReadFile("s.dsg");
    ASSERT_EQ(after.size(), 8u);
    std::uint32_t count = after[0] | after[1] << 8 | after[2] << 16 | std::uint32_t{after[3]} << 24;
    EXPECT_EQ(count, 2u * Times) << 2 * Times - count << " updates lost";
    ::munmap(start, sizeof(Start));
}

}  // namespace
}  // namespace talviron::faults
