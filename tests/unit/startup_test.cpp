// RunProgram from the command line to the end: messages, modes and exit
// statuses.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "control/program.hpp"
#include "screen/memory_console.hpp"
#include "test_support.hpp"

namespace talviron {
namespace {

using support::ReadFile;
using support::TempDir;
using unit::MakeSave;
using unit::SaveSize;

using Lines = std::vector<std::string>;

// Compared whole with the transcript, so empty lines and the blank that ends the first line count
// as well.
const Lines UsageLines = {
    "Usage: TALVRON <filename> ",
    "",
    " <filename> must be a valid DOOM save game file. Wildcards are NOT",
    " supported. You must include the extension. See the talviron(1) manual",
    " page and the README for details.",
    "",
    " Example:  TALVIRON doomsav0.dsg",
    "",
};

// The three escapes form one UTF-8 dash. A hex escape takes in every hex digit after it, so the
// space that follows the last one also ends it.
const Lines BannerLines = {
    "TALVIRON v1.2d-Quarnwell",
    "Savegame editor for DOOM \xE2\x80\x94 values are written at once, in place.",
    "-----------------------------------------",
};

// Records how many lines had been written when each mode began.
class OrderedConsole : public MemoryConsole {
  public:
    void SetMode(DisplayMode mode) override {
        // The count is taken before the base class acts, so it covers only what was written before
        // the change.
        linesAtMode.push_back(Transcript().size());
        MemoryConsole::SetMode(mode);
    }
    std::vector<std::size_t> linesAtMode;
};

// All keys are queued before the program starts, as nothing can type while RunProgram is running.
// The default suits runs that end before reading a key.
int RunWith(const Lines& arguments, MemoryConsole& console, const std::string& keys = "") {
    console.Type(keys);
    return RunProgram(arguments, console, ProgramOptions{.bannerMs = 0});
}

TEST(Startup, NoArgumentShowsUsage) {
    MemoryConsole console;
    EXPECT_EQ(RunWith({}, console), exit_status::Usage);
    EXPECT_EQ(console.Transcript(), UsageLines);
    EXPECT_TRUE(console.ModeChanges().empty());
    EXPECT_EQ(console.Mode(), DisplayMode::Start);
}

// A valid doomsav0.dsg is present, so adding the extension or expanding a wildcard would find it
// and fail the test. The folder and the fifo do exist, which shows that existing is not enough.
TEST(Startup, NameThatIsNoOpenableFileIsNotFound) {
    TempDir dir;
    MakeSave(dir, "doomsav0.dsg", SaveSize);
    std::filesystem::create_directory(dir.File("folder.dsg"));
    ASSERT_EQ(mkfifo(dir.File("fifo.dsg").c_str(), 0600), 0);
    // Neither a missing extension nor a wildcard is filled in.
    for (const std::string& name :
         {dir.File("doomsav0"), dir.File("*.dsg"), dir.File("doomsav?.dsg"), dir.File("folder.dsg"),
          dir.File("fifo.dsg")}) {
        SCOPED_TRACE(name);
        MemoryConsole console;
        EXPECT_EQ(RunWith({name}, console), exit_status::CannotOpen);
        EXPECT_EQ(console.Transcript(), Lines{"File: " + name + " not found."});
        EXPECT_TRUE(console.ModeChanges().empty());
    }
}

TEST(Startup, BannerThenFullScreenThenThanks) {
    TempDir dir;
    std::string path = MakeSave(dir, "doomsav0.dsg", SaveSize, {{43, {1}}});
    OrderedConsole console;
    // Down and x must neither end the program nor add a line to the transcript; Q then ends it
    // with no key left over.
    EXPECT_EQ(RunWith({path}, console, "{Down}xQ"), exit_status::Normal);
    Lines expected = BannerLines;
    expected.push_back("Thanks for using TALVIRON!");
    EXPECT_EQ(console.Transcript(), expected);
    // Both modes begin with three lines written, so the thanks line comes only after the switch to
    // Exit.
    EXPECT_EQ(console.ModeChanges(),
              (std::vector<DisplayMode>{DisplayMode::FullScreen, DisplayMode::Exit}));
    // The banner is written before the full screen begins.
    EXPECT_EQ(console.linesAtMode, (std::vector<std::size_t>{3, 3}));
    EXPECT_EQ(console.Mode(), DisplayMode::Exit);
    EXPECT_EQ(console.KeysLeft(), 0u);
}

TEST(Startup, CtrlCEndsAtOnce) {
    // At the command prompt, in the field menu, and half way through an answer.
    for (const char* keys : {"{Ctrl-C}q", "C{Down}{Ctrl-C}", "C 12{Ctrl-C}\n"}) {
        SCOPED_TRACE(keys);
        TempDir dir;
        std::string path = MakeSave(dir, "doomsav0.dsg", SaveSize);
        MemoryConsole console;
        EXPECT_EQ(RunWith({path}, console, keys), exit_status::Break);
        EXPECT_EQ(console.Transcript().back(), "^C");
        EXPECT_EQ(console.Mode(), DisplayMode::Exit);
        // The image is built afresh with the same arguments as the save, so the half-typed 12 must
        // not have reached the file.
        EXPECT_EQ(ReadFile(path), unit::MakeImage(SaveSize));
    }
}

TEST(Startup, HelpAndVersion) {
    MemoryConsole help;
    EXPECT_EQ(RunWith({"--help"}, help), exit_status::Normal);
    // Only the number of lines is compared, so the help text may say more than the usage lines.
    ASSERT_GE(help.Transcript().size(), UsageLines.size());
    EXPECT_TRUE(help.ModeChanges().empty());

    MemoryConsole version;
    EXPECT_EQ(RunWith({"--version"}, version), exit_status::Normal);
    // The original's title, then the package's version as CMake's project() has it.
    EXPECT_EQ(version.Transcript(),
              Lines{"TALVIRON v1.2d-Quarnwell (talviron " TALVIRON_PROJECT_VERSION ")"});
}

// Restores the working directory, so that a relative name can be tested.
class InDirectory {
  public:
    // The old directory is stored before the body changes it. The working directory belongs to the
    // whole process, so tests using this cannot share a process with others running at the same
    // time.
    explicit InDirectory(const std::filesystem::path& dir) : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~InDirectory() { std::filesystem::current_path(old_); }

  private:
    std::filesystem::path old_;
};

TEST(Startup, DoubleDashMakesTheNextArgumentAFileName) {
    TempDir dir;
    MakeSave(dir, "-h", SaveSize, {{43, {1}}});
    // The name has to be relative, since a full path would not begin with a dash. Being declared
    // after dir, the guard is destroyed first, and the process has left the directory by the time
    // dir goes.
    InDirectory here(dir.Path());
    MemoryConsole console;
    EXPECT_EQ(RunWith({"--", "-h"}, console, "Mq"), exit_status::Normal);
    EXPECT_EQ(ReadFile(dir.File("-h"))[82], 199) << "M was written into the file named -h";
}

TEST(Startup, LongNameIsNotCut) {
    TempDir dir;
    std::string prefix = dir.File("");
    // Keeps the subtraction below from wrapping round, as the sizes are unsigned. A prefix of 69
    // characters still leaves 11 to fill.
    ASSERT_LT(prefix.size(), 70u) << "temp dir too long for this test";
    std::string longName = prefix + std::string(80 - prefix.size(), 'x');
    // The long name has exactly 80 characters and this one is its first 79. Both files exist, so a
    // shortened name would open the wrong file and change it, which the last check would show.
    std::string cutName = longName.substr(0, 79);
    support::WriteFile(longName, unit::MakeImage(SaveSize, {{43, {1}}}));
    support::WriteFile(cutName, unit::MakeImage(SaveSize, {{43, {1}}}));

    MemoryConsole console;
    EXPECT_EQ(RunWith({longName}, console, "Mq"), exit_status::Normal);
    EXPECT_EQ(ReadFile(longName)[82], 199);
    EXPECT_EQ(ReadFile(cutName), unit::MakeImage(SaveSize, {{43, {1}}}));
}

}  // namespace
}  // namespace talviron
