// Faults during a session: the savegame disappears, stops being writable,
// becomes a directory, shrinks, or an access fails with EIO. Each time the
// program keeps running, says what failed on row 46, writes nothing while the
// fault lasts, picks up again once it is over, and Q still ends with 0.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "control/program.hpp"
#include "fault_support.hpp"
#include "screen/status_screen.hpp"
#include "support/fault_context.hpp"

namespace talviron::faults {
namespace {

namespace fs = std::filesystem;

constexpr const char* SaveName = "s.dsg";
constexpr int HealthRow = 4;
constexpr int ValueColumn = 22;
constexpr std::size_t Health = 82;
constexpr std::size_t Armor = 86;

using support::FaultContext;

struct FaultCase {
    const char* name;
    // Starts the fault; kept holds the file as it was, for putting it back,
    // and fault is what the program's file operations do.
    std::function<void(Image& kept, FaultContext& fault)> start;
    std::function<void(const Image& kept, FaultContext& fault)> end;
    const char* reason;       // in the notice on row 46
    const char* healthShown;  // the health row while the fault lasts
    bool needsImmutable = false;
};

void PrintTo(const FaultCase& c, std::ostream* out) {
    *out << c.name;
}

void PutBack(const Image& kept, FaultContext&) {
    support::WriteFile(SaveName, kept);
}

const FaultCase Cases[] = {
    {"Removed",
     [](Image& kept, FaultContext&) {
         kept = support::ReadFile(SaveName);
         fs::remove(SaveName);
     },
     PutBack, "No such file or directory", "?"},
    {"Immutable", [](Image&, FaultContext&) { ASSERT_TRUE(SetImmutable(SaveName, true)); },
     [](const Image&, FaultContext&) { ASSERT_TRUE(SetImmutable(SaveName, false)); },
     "Operation not permitted", "?", true},
    {"ReplacedByDirectory",
     [](Image&, FaultContext&) {
         fs::rename(SaveName, "away.dsg");
         fs::create_directory(SaveName);
     },
     [](const Image&, FaultContext&) {
         fs::remove(SaveName);
         fs::rename("away.dsg", SaveName);
     },
     "Is a directory", "?"},
    {"TruncatedTo60",
     [](Image& kept, FaultContext&) {
         kept = support::ReadFile(SaveName);
         fs::resize_file(SaveName, 60);
     },
     PutBack, "the file ends at byte 60", "0"},
    {"TruncatedTo0",
     [](Image& kept, FaultContext&) {
         kept = support::ReadFile(SaveName);
         fs::resize_file(SaveName, 0);
     },
     PutBack, "the file ends at byte 0", "0"},
    {"ReadFailsWithEio", [](Image&, FaultContext& fault) { fault.failReads = true; },
     [](const Image&, FaultContext& fault) { fault.failReads = false; },
     "cannot read (Input/output error)", "?"},
    {"WriteFailsWithEio", [](Image&, FaultContext& fault) { fault.failWrites = true; },
     [](const Image&, FaultContext& fault) { fault.failWrites = false; },
     "cannot write (Input/output error)", "150"},
    {"FlushFailsWithEio", [](Image&, FaultContext& fault) { fault.failFlushes = true; },
     [](const Image&, FaultContext& fault) { fault.failFlushes = false; },
     "cannot write (Input/output error)", "150"},
};

class Fault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(Fault, NoticeOnRow46ThenEditingGoesOn) {
    const FaultCase& c = GetParam();
    fs::path parent = fs::temp_directory_path();
    if (c.needsImmutable && !ImmutableSupported(parent)) parent = TALVIRON_BUILD_DIR;
    if (c.needsImmutable && !ImmutableSupported(parent)) {
        // A missing chattr is a missing install step, which CI must not hide.
        bool installed = CommandInstalled("chattr");
        ASSERT_TRUE(installed || !InCi()) << "chattr is not installed (e2fsprogs)";
        GTEST_SKIP() << (installed ? "chattr +i is not supported here" : "chattr is not installed");
    }
    ScratchDir dir(parent);
    struct Unlock {
        ~Unlock() { SetImmutable(SaveName, false); }
    } unlock;
    const Image original = ClassicSave();
    support::WriteFile(SaveName, original);
    Image kept;
    FaultContext fault;

    ScriptedConsole console;
    console.Type("C 150\n");  // health, written before the fault
    console.Then([&] { c.start(kept, fault); });
    console.Type("{Down} 77\n");  // armour, while the fault lasts
    console.Then([&] {
        std::string notice = console.RowText(NoticeRow);
        EXPECT_EQ(notice.rfind(std::string(SaveName) + ": ", 0), 0u) << notice;
        EXPECT_NE(notice.find(c.reason), std::string::npos) << notice;
        EXPECT_EQ(console.ColourAt(0, NoticeRow), LightRed);
        EXPECT_EQ(console.TextAt(ValueColumn, HealthRow, 4),
                  std::string(c.healthShown) + std::string(4 - std::strlen(c.healthShown), ' '));
        c.end(kept, fault);
    });
    console.Type(" 88\n");  // armour again, once the fault is over
    console.Then([&] {
        // A file put back under the name may be another file (a new inode):
        // then the notice says so, and nothing else.
        std::string replaced = std::string(SaveName) + " was replaced by another file: re-read";
        replaced.resize(80, ' ');
        std::string notice = console.RowText(NoticeRow);
        if (notice != replaced) {
            EXPECT_EQ(notice, std::string(80, ' '));
        }
        EXPECT_EQ(console.TextAt(ValueColumn, HealthRow, 4), "150 ");
    });
    console.Type("{Esc}Q");

    ProgramOptions options;
    options.bannerMs = 0;
    options.fileOps = &FaultContext::Ops();
    EXPECT_EQ(RunProgram({SaveName}, console, options), exit_status::Normal);
    EXPECT_EQ(console.KeysLeft(), 0u);
    ASSERT_FALSE(console.Transcript().empty());
    EXPECT_EQ(console.Transcript().back(), "Thanks for using TALVIRON!");

    Image expected = original;
    for (auto [at, value] : {std::pair{Health, 150}, std::pair{Armor, 88}}) {
        expected[at] = static_cast<std::uint8_t>(value);
        expected[at + 1] = 0;
        expected[at + 2] = 0;
    }
    Image now = support::ReadFile(SaveName);
    EXPECT_EQ(support::Differences(expected, now), std::vector<std::int64_t>{});
}

INSTANTIATE_TEST_SUITE_P(Faults, Fault, ::testing::ValuesIn(Cases),
                         [](const auto& param) { return std::string(param.param.name); });

// The screen holds no values of its own: a field another program changes
// shows its new value at the next redraw.
TEST(FaultOthers, FieldChangedByAnotherProgramShowsAtTheNextRedraw) {
    ScratchDir dir;
    support::WriteFile(SaveName, ClassicSave());
    ScriptedConsole console;
    console.Type("C");
    console.Then([] {
        int fd = ::open(SaveName, O_WRONLY);
        ASSERT_GE(fd, 0);
        const std::uint8_t health[] = {0x92, 0x10, 0x00};  // 4242
        ASSERT_EQ(::pwrite(fd, health, sizeof health, Health), 3);
        ::close(fd);
    });
    console.Type(" \n");  // an empty answer writes nothing and redraws
    console.Then([&] { EXPECT_EQ(console.TextAt(ValueColumn, HealthRow, 5), "4242 "); });
    console.Type("{Esc}Q");
    ProgramOptions options;
    options.bannerMs = 0;
    EXPECT_EQ(RunProgram({SaveName}, console, options), exit_status::Normal);
    EXPECT_EQ(console.KeysLeft(), 0u);
}

// Durability: what a command wrote reaches the disk (fdatasync) before the
// screen that shows it is drawn, with one flush per command.
TEST(FaultOthers, EachCommandsWritesAreFlushedBeforeTheRedraw) {
    ScratchDir dir;
    support::WriteFile(SaveName, ClassicSave());
    FaultContext recording;
    MemoryConsole console;
    console.Type("C 150\n{Esc}MQ");
    ProgramOptions options;
    options.bannerMs = 0;
    options.fileOps = &FaultContext::Ops();
    EXPECT_EQ(RunProgram({SaveName}, console, options), exit_status::Normal);

    int writes = 0;
    int flushes = 0;
    bool unflushed = false;
    for (const FaultContext::Call& call : recording.calls) {
        if (call.what == 'w') ++writes;
        if (call.what == 's') ++flushes;
        // The read of the description, at 0, is the first of a redraw.
        if (call.what == 'r' && call.at == 0) {
            EXPECT_FALSE(unflushed) << "a redraw after write " << writes;
        }
        unflushed = call.what == 'w' || (unflushed && call.what != 's');
    }
    EXPECT_FALSE(unflushed);
    EXPECT_GT(writes, 20);  // the edit and every write of M
    EXPECT_EQ(flushes, 2);  // one for the edit, one for M
}

// A file that can be read but not written: the full screen shows it, says so
// on row 46 from the start, and an edit leaves it as it was and says why.
int OpenHonouringModeBits(const char* path, int flags) {
    struct stat st {};
    if ((flags & O_ACCMODE) != O_RDONLY && ::stat(path, &st) == 0 && (st.st_mode & 0222) == 0) {
        errno = EACCES;  // as for any user but root
        return -1;
    }
    return ::open(path, flags);
}

TEST(FaultOthers, ReadOnlyFileIsShownAndEditsAreRefused) {
    ScratchDir dir;
    const Image original = ClassicSave();
    support::WriteFile(SaveName, original);
    ASSERT_EQ(::chmod(SaveName, 0444), 0);
    static const FileOps honouring = [] {
        FileOps o = PosixFileOps();
        o.open = OpenHonouringModeBits;
        return o;
    }();
    const std::string notice = "Read-only: the file may not be written (Permission denied).";
    ScriptedConsole console;
    const std::string health =
        std::to_string(original[Health] | original[Health + 1] << 8 | original[Health + 2] << 16);
    console.Then([&] {
        EXPECT_EQ(console.TextAt(ValueColumn, HealthRow, static_cast<int>(health.size())), health);
        EXPECT_EQ(console.RowText(NoticeRow).rfind(notice, 0), 0u) << console.RowText(NoticeRow);
    });
    console.Type("C 150\n");
    console.Then([&] {
        EXPECT_EQ(console.RowText(NoticeRow).rfind(notice, 0), 0u) << console.RowText(NoticeRow);
    });
    console.Type("{Esc}Q");
    ProgramOptions options;
    options.bannerMs = 0;
    options.fileOps = &honouring;
    EXPECT_EQ(RunProgram({SaveName}, console, options), exit_status::Normal);
    EXPECT_EQ(console.KeysLeft(), 0u);
    EXPECT_EQ(support::Differences(original, support::ReadFile(SaveName)),
              std::vector<std::int64_t>{});
    struct stat st {};
    ASSERT_EQ(::stat(SaveName, &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
}

}  // namespace
}  // namespace talviron::faults
