// Each command works on the file as it is when the command starts: a save of
// the other layout put in its place between two edits is detected again, and
// two runs editing one field at once each keep the other's change.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "control/program.hpp"
#include "control/scripting.hpp"
#include "fault_support.hpp"
#include "savegame/fields.hpp"
#include "savegame/player_writes.hpp"
#include "screen/status_screen.hpp"
#include "support/bytes.hpp"

namespace talviron::faults {
namespace {

constexpr const char* SaveName = "s.dsg";

Image Doom19Save() {
    Image image = ClassicSave();
    image[24 + 10] = '9';    // "version 109": the same header, DOOM 1.9's records
    image[52 + 32 + 3] = 0;  // the health slot's fourth byte, as in a real save
    return image;
}

// The vanilla layouts' records start at fixed places: their anchors read
// nothing of the file.
std::int64_t PositionOf(const Layout& layout, FieldId id) {
    SaveFile none("/dev/null", PosixFileOps(), OpenMode::ReadOnly);
    return Locate(layout, *layout.anchors(none), id, 0)->position;
}

using support::Put24;

struct Swap {
    const char* name;
    std::function<void(const Image&)> put;  // puts the other save at the name
};

const Swap Swaps[] = {
    // As the game saves: a new file renamed over the old one.
    {"RenamedOver",
     [](const Image& image) {
         support::WriteFile("new.dsg", image);
         std::filesystem::rename("new.dsg", SaveName);
     }},
    // The same file, rewritten: only the version text tells.
    {"RewrittenInPlace", [](const Image& image) { support::WriteFile(SaveName, image); }},
};

struct LayoutPair {
    const char* name;
    Image before, after;
    const Layout *beforeLayout, *afterLayout;
};

class Replaced : public ::testing::TestWithParam<std::tuple<Swap, LayoutPair>> {};

TEST_P(Replaced, AnEditAfterTheSwapLandsAtTheNewLayoutsOffsets) {
    const auto& [swap, pair] = GetParam();
    ScratchDir dir;
    support::WriteFile(SaveName, pair.before);
    ScriptedConsole console;
    console.Type("C 150\n");  // health, in the first layout
    console.Then([&] { swap.put(pair.after); });
    console.Type(" 160\n");  // health again, after the swap
    console.Then([&] {
        EXPECT_EQ(console.TextAt(22, 4, 4), "160 ");
        if (std::string(swap.name) == "RenamedOver") {
            EXPECT_NE(console.RowText(NoticeRow).find("was replaced"), std::string::npos)
                << console.RowText(NoticeRow);
        }
    });
    console.Type("{Esc}Q");
    ProgramOptions options;
    options.bannerMs = 0;
    EXPECT_EQ(RunProgram({SaveName}, console, options), exit_status::Normal);
    EXPECT_EQ(console.KeysLeft(), 0u);

    Image expected = pair.after;
    Put24(expected, PositionOf(*pair.afterLayout, FieldId::Health), 160);
    EXPECT_EQ(support::Differences(expected, support::ReadFile(SaveName)),
              std::vector<std::int64_t>{});
}

INSTANTIATE_TEST_SUITE_P(
    Commands, Replaced,
    ::testing::Combine(::testing::ValuesIn(Swaps),
                       ::testing::Values(LayoutPair{"ClassicToDoom19", ClassicSave(), Doom19Save(),
                                                    &ClassicLayout, &Doom19Layout},
                                         LayoutPair{"Doom19ToClassic", Doom19Save(), ClassicSave(),
                                                    &Doom19Layout, &ClassicLayout})),
    [](const auto& param) {
        return std::string(std::get<0>(param.param).name) + std::get<1>(param.param).name;
    });

void PrintTo(const Swap& s, std::ostream* out) {
    *out << s.name;
}
void PrintTo(const LayoutPair& p, std::ostream* out) {
    *out << p.name;
}

struct Start {
    std::atomic<int> ready;
    std::atomic<int> go;  // the pair number the children may start
};

int WaitFor(pid_t child) {
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Two --set runs at once on one file, each setting its own bit of the cheat
// field, which the editor reads just before writing: the lock of the run's
// one command keeps either run from writing back a field read before the
// other's write. Bounded by the count of pairs.
TEST(CommandsRace, TwoSetRunsOnTheCheatFieldLoseNoFlag) {
    constexpr int Pairs = 1000;
    ScratchDir dir;
    Image image = ClassicSave();
    const std::int64_t cheats = PositionOf(ClassicLayout, FieldId::Cheats);
    Put24(image, cheats, 0);
    void* memory =
        ::mmap(nullptr, sizeof(Start), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    Start* start = new (memory) Start{};
    const char* edits[] = {"god-mode=y", "no-clipping=y"};
    int lost = 0, failed = 0;
    for (int pair = 1; pair <= Pairs; ++pair) {
        support::WriteFile(SaveName, image);
        start->ready = 0;
        pid_t children[2];
        for (int k = 0; k < 2; ++k) {
            children[k] = ::fork();
            ASSERT_GE(children[k], 0);
            if (children[k] == 0) {
                ::prctl(PR_SET_PDEATHSIG, SIGKILL);
                ++start->ready;
                while (start->go != pair) {
                }
                std::ostringstream out, err;
                ::_exit(RunScripting({"--set", edits[k], SaveName}, out, err, PosixFileOps()));
            }
        }
        while (start->ready < 2) {
        }
        start->go = pair;
        for (pid_t child : children) failed += WaitFor(child) != 0;
        std::uint8_t bits = support::ReadFile(SaveName)[static_cast<std::size_t>(cheats)];
        lost += (bits & 1) == 0;  // no clipping
        lost += (bits & 2) == 0;  // god mode
    }
    EXPECT_EQ(lost, 0) << "flags lost in " << Pairs << " racing pairs";
    EXPECT_EQ(failed, 0);
    ::munmap(memory, sizeof(Start));
}

// The first write of the command asks for SIGTERM, as another program
// could at any moment; the signal waits until the command's writes are done.
ssize_t PwriteThenTerm(int fd, const void* buffer, size_t count, off_t offset) {
    static bool asked = false;
    if (!asked) {
        asked = true;
        ::kill(::getpid(), SIGTERM);
    }
    return ::pwrite(fd, buffer, count, offset);
}

TEST(CommandsSignals, TermDuringAnEditWaitsForItsWrites) {
    ScratchDir dir;
    support::WriteFile(SaveName,
                       support::ReadFile(std::string(TALVIRON_FIXTURES) + "/doom2-map01.dsg"));
    constexpr std::int64_t RecordHealth = 52 + 32, BodyHealth = 26288;
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FileOps ops = PosixFileOps();
        ops.pwrite = PwriteThenTerm;
        std::ostringstream out, err;
        ::_exit(
            RunScripting({"--set", "health=150", "--set", "armor=77", SaveName}, out, err, ops));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    Image after = support::ReadFile(SaveName);
    EXPECT_EQ(support::Get24(after, RecordHealth), 150u);
    EXPECT_EQ(support::Get24(after, BodyHealth), 150u);
    EXPECT_EQ(support::Get24(after, 52 + 36), 77u) << "the second --set was made too";
}

// Fails the write that covers FailWriteAt, as a full disk would; the others
// are made.
std::int64_t FailWriteAt = -1;
ssize_t PwriteFailingAt(int fd, const void* buffer, size_t count, off_t offset) {
    if (offset <= FailWriteAt && FailWriteAt < offset + static_cast<off_t>(count)) {
        errno = ENOSPC;
        return -1;
    }
    return ::pwrite(fd, buffer, count, offset);
}

// An edit is Written only when every write that goes with it was made: the
// body's health beside the record's, the armour type beside armour points.
TEST(CommandsWrites, AValueIsWrittenOnlyWithTheWritesThatGoWithIt) {
    ScratchDir dir;
    support::WriteFile(SaveName,
                       support::ReadFile(std::string(TALVIRON_FIXTURES) + "/doom2-map01.dsg"));
    FileOps ops = PosixFileOps();
    ops.pwrite = PwriteFailingAt;
    SaveFile file(SaveName, ops, OpenMode::ReadWrite);
    Savegame save{.file = file};
    DetectLayout(save);
    const PlayerRef player = PlayerAt(save, 0);
    const auto body = BodyHealthAddress(save, player);
    const auto armorType = AddressOf(save, FieldId::ArmorType, player);
    ASSERT_TRUE(body && armorType);
    ASSERT_EQ(ReadField(file, *armorType).value, 0) << "no armour: a type is given with points";
    struct Case {
        const char* what;
        FieldId id;
        std::int64_t failAt;
        WriteResult result;
    };
    const Case cases[] = {
        {"the armour type fails", FieldId::Armor, armorType->position, WriteResult::Failed},
        {"the body's health fails", FieldId::Health, *body, WriteResult::Failed},
        {"every write made", FieldId::Health, -1, WriteResult::Written},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FailWriteAt = c.failAt;
        EXPECT_EQ(WriteValue(save, player, c.id, 77), c.result);
        EXPECT_EQ(file.TakeFailure().has_value(), c.result != WriteResult::Written);
    }
    FailWriteAt = -1;
}

}  // namespace
}  // namespace talviron::faults

namespace talviron::faults {
namespace {

std::string Fixture(const std::string& name) {
    return std::string(TALVIRON_FIXTURES) + "/" + name;
}

// R finds the start in the save's own WAD; without it installed the test
// skips, except in CI.
#define REQUIRE_FREEDOOM2()                                                \
    if (!std::filesystem::exists("/usr/share/games/doom/freedoom2.wad")) { \
        if (InCi()) FAIL() << "freedoom2.wad is missing in CI";            \
        GTEST_SKIP() << "freedoom2.wad is not installed";                  \
    }

// Crispy Doom's MAP01 at NAME with the body moved off its start, so that R
// has a move to make.
void MovedCrispySave(const std::string& name) {
    std::filesystem::copy_file(Fixture("crispy-map01.dsg"), name);
    std::ostringstream out, err;
    ASSERT_EQ(RunScripting({"--set", "x=100", "--set", "angle=90", name}, out, err, PosixFileOps()),
              0)
        << err.str();
}

// R asks Y/N outside any command: a save of another format renamed over the
// file while the question waits is detected again before the body is moved,
// so the move lands at the new format's offsets.
TEST(Replaced, RescueAfterTheSwapMovesTheNewSavesBody) {
    REQUIRE_FREEDOOM2();
    ScratchDir dir;
    std::filesystem::copy_file(Fixture("woof-map01.dsg"), SaveName);
    MovedCrispySave("new.dsg");
    ScriptedConsole console;
    console.Type("R");
    console.Then([] { std::filesystem::rename("new.dsg", SaveName); });
    console.Type("Y");
    console.Then([&] {
        EXPECT_EQ(console.RowText(NoticeRow).substr(0, 68),
                  "Moved to the start of MAP01 in freedoom2.wad (the save names it).   ");
    });
    console.Type("Q");
    ProgramOptions options;
    options.bannerMs = 0;
    EXPECT_EQ(RunProgram({SaveName}, console, options), exit_status::Normal);
    EXPECT_EQ(console.KeysLeft(), 0u);
    EXPECT_EQ(support::Differences(support::ReadFile(Fixture("crispy-map01.dsg")),
                                   support::ReadFile(SaveName)),
              std::vector<std::int64_t>{});
}

// R's move is one command under the lock: while another program holds it,
// the answer Y writes nothing and row 46 says who has the file.
TEST(Replaced, RescueWhileAnotherProgramHoldsTheLockWritesNothing) {
    REQUIRE_FREEDOOM2();
    ScratchDir dir;
    MovedCrispySave(SaveName);
    const Image before = support::ReadFile(SaveName);
    // flock belongs to the open file: a second open here stands for another program.
    int other = -1;
    ScriptedConsole console;
    console.Type("R");
    console.Then([&] {
        other = ::open(SaveName, O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    });
    console.Type("Y");
    console.Then([&] {
        EXPECT_NE(console.RowText(NoticeRow).find("locked by another program"), std::string::npos)
            << console.RowText(NoticeRow);
        ::close(other);
    });
    console.Type("Q");
    ProgramOptions options;
    options.bannerMs = 0;
    RunProgram({SaveName}, console, options);
    EXPECT_EQ(console.KeysLeft(), 0u);
    EXPECT_EQ(support::Differences(before, support::ReadFile(SaveName)),
              std::vector<std::int64_t>{});
}

}  // namespace
}  // namespace talviron::faults
