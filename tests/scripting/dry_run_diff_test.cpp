// --dry-run beside --set and --max, --diff between two saves, and the
// ammunition maximum that an edit never lowers, on the real saves of
// tests/fixtures.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "control/command_line.hpp"
#include "control/save_diff.hpp"
#include "control/scripting.hpp"
#include "savegame/fields.hpp"
#include "session/session.hpp"
#include "support/bytes.hpp"
#include "support/temp_dir.hpp"

namespace talviron {
namespace {

namespace fs = std::filesystem;
using support::ReadFile;

// Gives the path of the stored save itself, not of a copy. A test that edits must go through Copy
// first; the diff tests hand these paths over directly.
std::string Fixture(const std::string& name) {
    return std::string(TALVIRON_FIXTURES_DIR) + "/" + name;
}

// What a run leaves behind: its exit status and the full text of each output stream, kept apart so
// that a test can demand that one of them is empty.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Runs the program's scripting entry point inside the test process, with string streams in place
// of standard output and standard error.
Outcome Script(const std::vector<std::string>& arguments) {
    std::ostringstream out, err;
    int status = RunScripting(arguments, out, err);
    return {status, out.str(), err.str()};
}

// Parses first and then calls RunDiff itself, without RunScripting in between. Bad arguments would
// therefore leave here as a UsageError, not as a status.
Outcome Diff(const std::string& a, const std::string& b) {
    std::ostringstream out, err;
    int status = RunDiff(ParseRequest({"--diff", a, b}), out, err);
    return {status, out.str(), err.str()};
}

// A copy of a fixture, its modification time set well in the past, so that
// any write would show in it.
const fs::file_time_type LongAgo = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365);

// The time is set after the copy, because copying creates a new file with a current time.
// copy_file throws if the target exists, so each name can be used once per directory.
std::string Copy(const support::TempDir& dir, const std::string& fixture, const std::string& name) {
    std::string path = dir.File(name);
    fs::copy_file(Fixture(fixture), path);
    fs::last_write_time(path, LongAgo);
    return path;
}

// ---- --dry-run -----------------------------------------------------------

struct DryRunCase {
    // Becomes the end of the test's name, so it may hold only letters, digits and underscores and
    // must be unique in its table.
    const char* name;
    const char* fixture;
    // The arguments as typed before the file name; the test appends the path and, for the second
    // run, puts --dry-run in front.
    std::vector<std::string> edits;
};

class DryRun : public ::testing::TestWithParam<DryRunCase> {};

// The dry run prints what the real run prints, and the file stays as it was.
TEST_P(DryRun, PrintsTheChangesAndWritesNothing) {
    const DryRunCase& c = GetParam();
    support::TempDir dir;
    const std::string real = Copy(dir, c.fixture, "real.dsg");
    const std::string dry = Copy(dir, c.fixture, "dry.dsg");
    // Both copies come from one fixture, so this single image serves twice: the real file must
    // differ from it and the dry one must equal it.
    const support::Image original = ReadFile(dry);

    std::vector<std::string> arguments = c.edits;
    arguments.push_back(real);
    Outcome wrote = Script(arguments);
    // The path is the last argument, so replacing it leaves the same edits in the same order for
    // the dry run.
    arguments.back() = dry;
    arguments.insert(arguments.begin(), "--dry-run");
    Outcome shown = Script(arguments);

    EXPECT_EQ(wrote.status, 0) << wrote.err;
    EXPECT_NE(ReadFile(real), original) << "the real run writes";
    EXPECT_FALSE(wrote.out.empty());
    EXPECT_EQ(shown.status, wrote.status);
    // The two paths differ, so equal text also requires that the output does not name the file.
    EXPECT_EQ(shown.out, wrote.out);
    EXPECT_EQ(shown.err, wrote.err);
    EXPECT_EQ(support::Differences(ReadFile(dry), original), std::vector<std::int64_t>{});
    // Writing the same bytes back would pass the comparison above, but would show here.
    EXPECT_EQ(fs::last_write_time(dry), LongAgo);
    // The counterpart of the check above: it shows that a write does move the time on this file
    // system.
    EXPECT_NE(fs::last_write_time(real), LongAgo) << "the real run's writes show in the time";
}

// clang-format off
const DryRunCase DryRunCases[] = {
    {"Health", "doom1-e1m1.dsg", {"--set", "health=36"}},
    {"Max", "doom2-map01.dsg", {"--max"}},
    // The cheat field is read after its first edit: the second sees the first.
    {"TwoCheats", "crispy-map01.dsg", {"--set", "god-mode=y", "--set", "no-clipping=y"}},
    {"MaxThenLess", "woof-map01.dsg", {"--max", "--set", "armor=0", "--set", "shells=20"}},
    {"Coop", "doom1-e1m1-coop.dsg", {"--player", "2", "--set", "bullets=300"}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Edits, DryRun, ::testing::ValuesIn(DryRunCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(DryRun, GoesOnlyWithEdits) {
    // The first list spells out its type because the loop deduces the element type from it. The
    // third case does have an edit, --max, and is refused for the value given to --dry-run.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--dry-run", "f.dsg"},
          {"--print", "--dry-run", "f.dsg"},
          {"--dry-run=1", "--max", "f.dsg"}}) {
        SCOPED_TRACE(arguments.front() + " " + arguments[1]);
        EXPECT_THROW(ParseRequest(arguments), UsageError);
    }
    EXPECT_TRUE(ParseRequest({"--max", "--dry-run", "f.dsg"}).dryRun);
}

// ---- the ammunition maximum ---------------------------------------------

struct MaximumCase {
    const char* fixture;
    const char* edit;
    FieldId maximum;
    // The number the maximum's own field must hold after the edit, not the count that was set.
    std::uint32_t expected;
};

// A count at or below its maximum leaves it; one above raises it.
TEST(AmmunitionMaximum, RaisedNeverLowered) {
    // The three shells cases stand around the limit: 20 and 50 keep 50, while 51 raises it to
    // exactly 51. With cells=20 the maximum stays 600, so it is not worked out afresh from the
    // count.
    const MaximumCase cases[] = {
        {"doom1-e1m1.dsg", "shells=20", FieldId::ShellsMax, 50},
        {"doom1-e1m1.dsg", "shells=50", FieldId::ShellsMax, 50},
        {"doom1-e1m1.dsg", "shells=51", FieldId::ShellsMax, 51},
        {"doom2-map01.dsg", "bullets=0", FieldId::BulletsMax, 200},
        {"crispy-map01-cheats.dsg", "cells=20", FieldId::CellsMax, 600},
        {"woof-map01.dsg", "rockets=MAX", FieldId::RocketsMax, Max24},
    };
    for (const MaximumCase& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " " + c.edit);
        support::TempDir dir;
        std::string path = Copy(dir, c.fixture, "save.dsg");
        // Stops at a failed edit. Where the maximum is expected to stay, an unedited file would
        // hold the right number too, and the check below would pass for nothing.
        ASSERT_EQ(Script({"--set", c.edit, path}).status, 0);
        // Opened only after the edit has run, so the value comes from the file on disk. It is
        // declared before the session that uses it and so outlives it.
        SaveFile file(path, PosixFileOps(), OpenMode::ReadOnly);
        Session session{.save = Savegame{.file = file}, .fileName = path};
        // Has to precede AddressOf, which takes the save and the current player from the session.
        StartSession(session);
        auto address = AddressOf(session.save, c.maximum, session.current);
        ASSERT_TRUE(address);
        NumberRead read = ReadField(file, *address);
        ASSERT_TRUE(read.ok);
        EXPECT_EQ(read.value, c.expected);
    }
}

// ---- --diff --------------------------------------------------------------

struct DiffCase {
    const char* name;
    const char* a;
    const char* b;
    // 0 when no row differs, 1 when some do; 2 is kept for trouble, tested at the end.
    int status;
    std::vector<std::string> lines;  // every line of standard output, in order
};

class DiffSaves : public ::testing::TestWithParam<DiffCase> {};

// getline drops the line ends, and a final newline adds no empty entry. Empty text gives an empty
// list, which is what the SameFile case compares with.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST_P(DiffSaves, PrintsTheRowsThatDiffer) {
    const DiffCase& c = GetParam();
    Outcome o = Diff(Fixture(c.a), Fixture(c.b));
    EXPECT_EQ(o.status, c.status);
    // Comparing whole lists makes a missing, additional or reordered row fail. Values of the first
    // save stand left of the arrow.
    EXPECT_EQ(Lines(o.out), c.lines);
    EXPECT_EQ(o.err, "");
}

// clang-format off
const DiffCase DiffCases[] = {
    {"SameFile", "woof-map01.dsg", "woof-map01.dsg", 0, {}},
    // Different formats, compared row by row: only the header differs.
    {"WoofAndDsda", "woof-map01.dsg", "dsda21-map01.dsg", 1,
     {"Ver: Woof 6.0.0 (Woof!) -> 1 (DSDA-Doom 0.25)",
      "Game Desc: MAP01 (FREEDOOM2)TALVIR -> MAP01TALVIRON",
      "WAD: freedoom2.wad -> freedoom2.wad freedoom2.gwa dsda-doom.wad dsda-doom.gwa"}},
    {"TwoMaps", "chocolate-map20.dsg", "doom2-map01.dsg", 1,
     {"Game Desc: TALVIRON MAP20 -> TALVIRON MAP01", "Map: MAP20 -> E1M1 or MAP01",
      "Player: 1",
      "Position: x 64, y -416, z -16, angle 90 -> x -192, y -160, z 0, angle 0"}},
    {"CheatsGiven", "crispy-map01.dsg", "crispy-map01-cheats.dsg", 1,
     {"Time: 0:00 -> 0:01", "Player: 1", "Armor: 0 -> 200", "Shotgun: N -> Y", "Machine Gun: N -> Y",
      "Rocket Launcher: N -> Y", "Plasma Gun: N -> Y", "BFG 9000: N -> Y", "Chainsaw: N -> Y",
      "Super Shotgun: N -> Y", "Bullets: 50 -> 400", "Shells: 0 -> 100", "Rockets: 0 -> 100",
      "Cells: 0 -> 600", "Blue Card Key: N -> Y", "Yellow Card Key: N -> Y",
      "Red Card Key: N -> Y", "Blue Skull Key: N -> Y", "Yellow Skull Key: N -> Y",
      "Red Skull Key: N -> Y", "Computer Map: N -> Y", "Light Amp Visor: N -> Y",
      "Radiation Suit: N -> Y", "God Mode: N -> Y",
      "Position: x -192, y -160, z 0, angle 0 -> x -192.00275, y -160.59074, z 0, angle 0"}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Fixtures, DiffSaves, ::testing::ValuesIn(DiffCases),
                         [](const auto& p) { return std::string(p.param.name); });

// The one change an edit made, and the other way round.
TEST(Diff, AnEditedCopyShowsItsEdit) {
    support::TempDir dir;
    std::string edited = Copy(dir, "doom1-e1m1.dsg", "edited.dsg");
    ASSERT_EQ(Script({"--set", "health=36", edited}).status, 0);
    Outcome forth = Diff(Fixture("doom1-e1m1.dsg"), edited);
    EXPECT_EQ(forth.status, 1);
    EXPECT_EQ(forth.out, "Player: 1\nHealth: 100 -> 36\n");
    // Swapping the files swaps the sides of the arrow: 100 -> 36 becomes 36 -> 100.
    EXPECT_EQ(Diff(edited, Fixture("doom1-e1m1.dsg")).out, "Player: 1\nHealth: 36 -> 100\n");
}

// A player only one save has: every row of theirs, against "(none)".
TEST(Diff, APlayerInOneSaveOnly) {
    Outcome o = Diff(Fixture("doom1-e1m1.dsg"), Fixture("doom1-e1m1-coop.dsg"));
    EXPECT_EQ(o.status, 1);
    std::vector<std::string> lines = Lines(o.out);
    // Guards the indexing below, and asks for at least two rows under the player's heading.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Game Desc: TALVIRON E1M1 -> NET GAME");
    EXPECT_EQ(lines[1], "Player: 2");
    EXPECT_EQ(lines[2], "Health: (none) -> 100");
    // Starts at 2 to pass over the description row and the player heading, which have no "(none)"
    // side.
    for (std::size_t i = 2; i < lines.size(); ++i) {
        // The "(none)" must follow the row's first colon. In "Health: (none) -> 100" both searches
        // give 6.
        EXPECT_EQ(lines[i].find(": (none) -> "), lines[i].find(':')) << lines[i];
    }
}

TEST(Diff, TroubleIsTwo) {
    support::TempDir dir;
    // The first save is a good one and the second was never created, so the failure comes from
    // opening the second.
    Outcome o = Diff(Fixture("woof-map01.dsg"), dir.File("missing.dsg"));
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    EXPECT_NE(o.err.find("cannot open"), std::string::npos);
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--diff"},
                                                      {"--diff", "a.dsg"},
                                                      {"--diff", "a.dsg", "b.dsg", "c.dsg"}}) {
        EXPECT_THROW(ParseRequest(arguments), UsageError) << arguments.size();
    }
    // After "--" a leading dash no longer marks an option, so "-a.dsg" is taken as the first file
    // name.
    Request request = ParseRequest({"--diff", "--", "-a.dsg", "b.dsg"});
    EXPECT_EQ(request.mode, Request::Mode::Diff);
    EXPECT_EQ(request.fileName, "-a.dsg");
    EXPECT_EQ(request.otherFileName, "b.dsg");
}

}  // namespace
}  // namespace talviron
