// Real saves of each engine: recognised, shown, edited at the body the game
// uses, with every byte outside the edited fields kept; formats the program
// cannot prove are shown and never written.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>

#include "control/scripting.hpp"
#include "savegame/detect.hpp"
#include "savegame/savegame.hpp"
#include "support/bytes.hpp"
#include "support/temp_dir.hpp"

namespace talviron {
namespace {

using support::Image;

Image Fixture(const std::string& name) {
    return support::ReadFile(std::string(TALVIRON_FIXTURES) + "/" + name);
}

struct ScriptRun {
    int status;
    std::string out;
    std::string err;
};

ScriptRun Script(const std::vector<std::string>& arguments) {
    std::ostringstream out, err;
    int status = RunScripting(arguments, out, err);
    return {status, out.str(), err.str()};
}

// A copy of image in dir, by name.
std::string Copy(const support::TempDir& dir, const Image& image) {
    std::string path = dir.File("save.dsg");
    support::WriteFile(path, image);
    return path;
}

struct FormatCase {
    const char* fixture;
    const Layout* layout;
    std::int64_t bodyHealth;  // where the game's body of player 1 keeps its health
    std::int64_t endMarker;   // the bytes after it are the port's own
};

const FormatCase Formats[] = {
    {"doom2-map01.dsg", &Doom19Layout, 26288, 42729},
    {"chocolate-map20.dsg", &Doom19Layout, 80368, 109109},
    {"crispy-map01-cheats.dsg", &CrispyLayout, 26288, 42729},
    {"chocolate311-map01-cheats.dsg", &Doom19Layout, 26288, 42729},
    {"chocolate311-coop.dsg", &Doom19Layout, 26568, 47845},
    {"crispy71-map01-cheats.dsg", &CrispyLayout, 26288, 42729},
    {"crispy71-coop.dsg", &CrispyLayout, 26568, 47845},
    {"woof-map01-cheats.dsg", &WoofLayout, 33928, 59292},
    {"woof109-map01-cheats.dsg", &WoofLayout, 33944, 59308},
    {"dsda21-map01-cheats.dsg", &Dsda025Layout, 45505, 94428},
    {"dsda2-map01-cheats.dsg", &Dsda025Layout, 45523, 94446},
    {"woof15-map01-cheats.dsg", &Woof15Layout, 33928, 59292},
    {"woof15-map07-thinkers-a.dsg", &Woof15Layout, 16204, 31149},
    {"woof15-coop.dsg", &Woof15Layout, 34260, 66692},
    {"woof14-map01-cheats.dsg", &Woof13Layout, 33932, 59296},
    {"woof14-coop.dsg", &Woof13Layout, 34256, 66688},
    {"nugget-map01-cheats.dsg", &Nugget46Layout, 33976, 61420},
    {"nugget-map07-thinkers-a.dsg", &Nugget46Layout, 16252, 32317},
    {"nugget-coop.dsg", &Nugget46Layout, 34356, 69488},
    {"dsda029-map01-cheats.dsg", &Dsda029Layout, 83874, 141081},
    {"dsda029-map07-rising.dsg", &Dsda029Layout, 38130, 68441},
    {"dsda028-map01-cheats.dsg", &Dsda028Layout, 83874, 141053},
    {"dsda028-map07-rising.dsg", &Dsda028Layout, 38130, 68413},
    {"dsda027-map01-cheats.dsg", &Dsda027Layout, 83978, 141157},
    {"dsda027-map07-rising.dsg", &Dsda027Layout, 38234, 68517},
};

// Each save is recognised and writable; a health edit reaches the record
// and the body the game uses (the last object naming the player: on MAP20
// an earlier one is a voodoo doll), and nothing after the end marker moves.
TEST(Formats, RealSavesAreRecognisedAndEditedAtTheGamesBody) {
    for (const FormatCase& c : Formats) {
        SCOPED_TRACE(c.fixture);
        support::TempDir dir;
        const Image original = Fixture(c.fixture);
        std::string path = Copy(dir, original);
        SaveFile file(path);
        Detection detection = DetectLayout(file);
        EXPECT_EQ(detection.layout, c.layout);
        EXPECT_FALSE(detection.readOnly) << *detection.readOnly;

        ScriptRun run = Script({"--set", "health=150", "--max", path});
        EXPECT_EQ(run.status, 0) << run.err;
        Image after = support::ReadFile(path);
        EXPECT_EQ(support::GetLE(after, c.bodyHealth, 4), 199u) << "M's health in the body";
        EXPECT_EQ(std::vector<std::uint8_t>(after.begin() + c.endMarker, after.end()),
                  std::vector<std::uint8_t>(original.begin() + c.endMarker, original.end()));
        for (std::int64_t at : support::Differences(original, after)) {
            ASSERT_LT(at, c.endMarker) << "a byte changed after the end marker";
        }
    }
}

// Values a player, a cheat, a patch or this program may set never lock a
// save: after M's maxima or an ammunition count above its maximum, the
// next edit is still made, in the record and the body.
TEST(Formats, AfterMaximaOrAmmunitionAboveItsMaximumTheSaveStaysWritable) {
    const std::vector<std::string> firstEdits[] = {{"--max"}, {"--set", "rockets=101"}};
    for (const FormatCase& c : Formats) {
        for (const std::vector<std::string>& first : firstEdits) {
            SCOPED_TRACE(std::string(c.fixture) + " after " + first.back());
            support::TempDir dir;
            std::string path = Copy(dir, Fixture(c.fixture));
            std::vector<std::string> arguments = first;
            arguments.push_back(path);
            ScriptRun edit = Script(arguments);
            ASSERT_EQ(edit.status, 0) << edit.err;
            ScriptRun health = Script({"--set", "health=150", path});
            EXPECT_EQ(health.status, 0) << health.err;
            EXPECT_EQ(support::GetLE(support::ReadFile(path), c.bodyHealth, 4), 150u);
        }
    }
}

// Two-player netgames of the current releases: player 2's record follows
// player 1's (whose size in Woof! 15 and Nugget Doom depends on the levels
// visited), and an edit of player 2 reaches their record and body alone.
TEST(Formats, PlayerTwoOfThePortsNetgamesIsEditedAtTheirRecordAndBody) {
    const struct {
        const char* fixture;
        std::int64_t health;  // player 2's record health
        std::int64_t body;    // player 2's body health
    } cases[] = {{"woof15-coop.dsg", 484 + 40, 34356 + 132},
                 {"woof14-coop.dsg", 488 + 40, 34352 + 132},
                 {"nugget-coop.dsg", 532 + 40, 34472 + 132}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        support::TempDir dir;
        const Image before = Fixture(c.fixture);
        std::string path = Copy(dir, before);
        ScriptRun two = Script({"--print", "--player", "2", path});
        EXPECT_NE(two.out.find("\nPlayer: 2 of 2\n"), std::string::npos) << two.out;
        ScriptRun set = Script({"--set", "health=150", "--player", "2", path});
        EXPECT_EQ(set.status, 0) << set.err;
        Image want = before;
        support::PutLE(want, c.health, 4, 150);
        support::PutLE(want, c.body, 4, 150);
        EXPECT_TRUE(support::ReadFile(path) == want)
            << "bytes other than player 2's health changed";
    }
}

// A Woof! 15 record that lists a visited level is 8 bytes longer: the
// fields of the records after it, the world and the bodies move with it.
// Made from a real save as the game would write it after one level.
TEST(Formats, WoofVisitedLevelsMoveEverythingAfterThem) {
    Image image = Fixture("woof15-coop.dsg");
    constexpr std::int64_t Record1 = 152;
    support::PutLE(image, Record1 + 324, 4, 1);
    const std::vector<std::uint8_t> level = {1, 0, 0, 0, 1, 0, 0, 0};
    image.insert(image.begin() + Record1 + 328, level.begin(), level.end());
    support::TempDir dir;
    std::string path = Copy(dir, image);
    ScriptRun check = Script({"--check", path});
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    EXPECT_TRUE(check.out.ends_with(path + ": ok (Woof! 15)\n")) << check.out;
    ScriptRun set = Script({"--set", "health=150", "--player", "2", path});
    EXPECT_EQ(set.status, 0) << set.err;
    Image after = support::ReadFile(path);
    EXPECT_EQ(support::GetLE(after, 484 + 8 + 40, 4), 150u);
    EXPECT_EQ(support::GetLE(after, 34356 + 8 + 132, 4), 150u);
    EXPECT_EQ(support::Differences(image, after).size(), 2u);
}

// Nugget Doom's periodic autosaves end after its own 156 bytes, with no
// snapshot: the end marker is found before them, and the save is written.
TEST(Formats, NuggetAutosaveWithoutASnapshotIsWritten) {
    Image image = Fixture("nugget-map01-cheats.dsg");
    constexpr std::int64_t Marker = 61420;
    image.resize(Marker + 1 + 156);
    support::TempDir dir;
    std::string path = Copy(dir, image);
    SaveFile file(path);
    Detection detection = DetectLayout(file);
    EXPECT_EQ(detection.layout, &Nugget46Layout);
    EXPECT_FALSE(detection.readOnly) << *detection.readOnly;
    ScriptRun set = Script({"--set", "health=150", path});
    EXPECT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(support::GetLE(support::ReadFile(path), 33976, 4), 150u);
}

TEST(Formats, VoodooDollIsNotTheBody) {
    support::TempDir dir;
    Image image = Fixture("chocolate-map20.dsg");
    constexpr std::int64_t DollHealth = 73552 + 108;
    support::PutLE(image, DollHealth, 4, 36);
    std::string path = Copy(dir, image);
    ScriptRun run = Script({"--set", "health=150", path});
    EXPECT_EQ(run.status, 0) << run.err;
    // The doll's health is not the player's: the record and the body agree.
    EXPECT_EQ(run.out, "Health: 100 -> 150\n");
    Image after = support::ReadFile(path);
    EXPECT_EQ(support::GetLE(after, DollHealth, 4), 36u);
    EXPECT_EQ(support::GetLE(after, 80368, 4), 150u);
}

// Map data before the thinkers can look like the player's map object: a
// copy of Woof!'s body planted in the world (sector records) must not make
// the save read-only, nor take the body's place.
TEST(Formats, AWorldThatLooksLikeAMapObjectLeavesTheSaveWritable) {
    support::TempDir dir;
    Image image = Fixture("woof-map01-cheats.dsg");
    constexpr std::int64_t BodyClass = 33792, BodyHealth = 33928, MobjSize = 224;
    constexpr std::int64_t InTheWorld = 1000;
    std::copy(image.begin() + BodyClass, image.begin() + BodyClass + 4 + MobjSize,
              image.begin() + InTheWorld);
    std::string path = Copy(dir, image);
    ScriptRun run = Script({"--set", "health=150", path});
    EXPECT_EQ(run.status, 0) << run.err;
    Image after = support::ReadFile(path);
    EXPECT_EQ(support::GetLE(after, BodyHealth, 4), 150u);
    EXPECT_EQ(support::GetLE(after, InTheWorld + BodyHealth - BodyClass, 4), 100u);
}

// A dead player's body has a negative health (the record is clamped at 0);
// a write makes the game read exactly the number asked.
TEST(Formats, DeadPlayersNegativeHealthIsShownAndReplacedWhole) {
    support::TempDir dir;
    Image image = Fixture("doom2-map01.dsg");
    support::PutLE(image, 52 + 32, 4, 0);
    support::PutLE(image, 26288, 4, 0xFFFFFFFBu);  // -5
    std::string path = Copy(dir, image);
    ScriptRun print = Script({"--print", path});
    EXPECT_NE(print.out.find("\nHealth: 0 (body -5)\n"), std::string::npos) << print.out;
    ScriptRun set = Script({"--set", "health=150", path});
    EXPECT_EQ(set.status, 0) << set.err;
    Image after = support::ReadFile(path);
    EXPECT_EQ(support::GetLE(after, 26288, 4), 150u);
    EXPECT_EQ(support::GetLE(after, 52 + 32, 4), 150u);
}

// A dead player as the game itself leaves one (tests/fixtures/README.md): in
// these co-op saves player 2 died on nukage, and the game clamped the
// record's health at 0 (at 364) but kept the body's below it (at 41836).
// A new health replaces all four bytes of both; nothing else changes.
TEST(Formats, TheGamesDeadCoopPlayerIsShownAndGivenHealthWhole) {
    const struct {
        const char* fixture;
        std::uint32_t body;
        const char* shown;
    } cases[] = {{"chocolate-coop-dead.dsg", 0xFFFFFFFCu, "\nHealth: 0 (body -4, dead)\n"},
                 {"crispy-coop-dead.dsg", 0xFFFFFFF9u, "\nHealth: 0 (body -7, dead)\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        support::TempDir dir;
        Image before = Fixture(c.fixture);
        ASSERT_EQ(support::GetLE(before, 332 + 32, 4), 0u);
        ASSERT_EQ(support::GetLE(before, 41836, 4), c.body);
        std::string path = Copy(dir, before);
        ScriptRun two = Script({"--print", "--player", "2", path});
        EXPECT_EQ(two.status, 0) << two.err;
        EXPECT_NE(two.out.find(c.shown), std::string::npos) << two.out;
        ScriptRun one = Script({"--print", "--player", "1", path});
        EXPECT_NE(one.out.find("\nHealth: 100\n"), std::string::npos) << one.out;

        ScriptRun set = Script({"--set", "health=150", "--player", "2", path});
        EXPECT_EQ(set.status, 0) << set.err;
        // What the game will do with it: the player stays dead until "use".
        EXPECT_NE(set.err.find("Player 2 is dead, and stays dead whatever the health: \"use\" "
                               "respawns them at a start with 100 health and a pistol."),
                  std::string::npos)
            << set.err;
        EXPECT_NE(
            set.out.find("Health: 0 (body " + std::to_string(static_cast<std::int32_t>(c.body)) +
                         ", dead) -> 150 (dead)\n"),
            std::string::npos)
            << set.out;
        Image want = before;
        support::PutLE(want, 332 + 32, 4, 150);
        support::PutLE(want, 41836, 4, 150);
        EXPECT_TRUE(support::ReadFile(path) == want) << "bytes other than 364 and 41836 changed";
    }
}

// DSDA-Doom's two-player games (a netgame demo's playback, saved): player
// 2's record follows player 1's, 784 or 792 bytes on, and an edit of
// player 2 reaches their record and body alone.
TEST(Formats, PlayerTwoOfDsdaDoomsTwoPlayerGamesIsEditedAtTheirRecordAndBody) {
    const struct {
        const char* fixture;
        std::int64_t health;  // player 2's record health
        std::int64_t body;    // player 2's body health
    } cases[] = {{"dsda029-coop.dsg", 1086 + 44, 85149},
                 {"dsda028-coop.dsg", 1086 + 44, 85149},
                 {"dsda027-coop.dsg", 1190 + 40, 85245}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        support::TempDir dir;
        const Image before = Fixture(c.fixture);
        std::string path = Copy(dir, before);
        ScriptRun two = Script({"--print", "--player", "2", path});
        EXPECT_NE(two.out.find("\nPlayer: 2 of 2\nHealth: 100\n"), std::string::npos) << two.out;
        ScriptRun set = Script({"--set", "health=150", "--player", "2", path});
        EXPECT_EQ(set.status, 0) << set.err;
        Image want = before;
        support::PutLE(want, c.health, 4, 150);
        support::PutLE(want, c.body, 4, 150);
        EXPECT_TRUE(support::ReadFile(path) == want)
            << "bytes other than player 2's health changed";
    }
}

// Saves the program cannot prove its edits in are shown, and no option
// writes to them.
TEST(Formats, UnprovenFormatsAreShownReadOnly) {
    struct Case {
        const char* what;
        const char* fixture;
        std::int64_t at;
        std::vector<std::uint8_t> bytes;
        const char* notice;
    };
    const Case cases[] = {
        {"a DSDA-Doom save version between 0.25's and 0.27's",
         "dsda21-map01-cheats.dsg",
         24,
         {2, 0, 0, 0},
         "between 0.25 and 0.27"},
        {"a DSDA-Doom save without its end marker",
         "dsda21-map01-cheats.dsg",
         94428,
         {0},
         "no end marker"},
        {"a Woof! 15 save whose map objects do not walk",
         "woof15-map01-cheats.dsg",
         34932,
         {9},
         "the thinkers do not walk: unknown thinker class 9 at 34932"},
        {"a Nugget Doom save whose snapshot is cut",
         "nugget-map01-cheats.dsg",
         61577,
         {'X'},
         "no end marker"},
        {"an earlier Nugget Doom save version",
         "nugget-map01-cheats.dsg",
         24,
         {'N', 'u', 'g', 'g', 'e', 't', ' ', '4', '.', '5', '.', '0'},
         "no engine here writes it"},
        {"a Woof! save without its body",
         "woof-map01-cheats.dsg",
         33796 + 80,
         {0, 0, 0, 0},
         "no map object naming a player"},
        {"PrBoom+",
         "dsda21-map01-cheats.dsg",
         24,
         {'P', 'r', 'B', 'o', 'o', 'm', ' ', '2', '1', '2', 0, 0, 0, 0, 0, 0},
         "PrBoom+"},
        {"no known version", "doom2-map01.dsg", 24, {'v', '9', 0}, "Unrecognised"},
        // Save version 5 whose standing player's viewheight is in neither
        // release's place: which release wrote it is not proven.
        {"DSDA-Doom save version 5 of no proven release",
         "dsda028-map01.dsg",
         276 + 32,
         {0, 0, 0, 0},
         "which release wrote it cannot be told"},
        {"DSDA-Doom 0.27's record with a body of another health",
         "dsda027-map01.dsg",
         83978,
         {50, 0, 0, 0},
         "which release wrote it cannot be told"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        support::TempDir dir;
        Image image = Fixture(c.fixture);
        support::PutBytes(image, c.at, c.bytes);
        std::string path = Copy(dir, image);
        ScriptRun print = Script({"--print", path});
        EXPECT_EQ(print.status, 0) << print.err;
        EXPECT_NE(print.err.find(c.notice), std::string::npos) << print.err;
        ScriptRun max = Script({"--max", path});
        EXPECT_EQ(max.status, 1);
        EXPECT_NE(max.err.find("Nothing written"), std::string::npos) << max.err;
        EXPECT_TRUE(support::ReadFile(path) == image);
    }
}

// DSDA-Doom loads a save with bytes after its end marker: each release's
// save, with bytes appended (one of them 0xe6), is still told apart and
// written, the bytes after it kept.
TEST(Formats, BytesAfterDsdaDoomsMarkerKeepTheReleaseAndTheWrites) {
    const std::pair<const char*, const char*> cases[] = {
        {"dsda21-map01.dsg", "(DSDA-Doom 0.25)"},
        {"dsda027-map01.dsg", "(DSDA-Doom 0.27)"},
        {"dsda028-map01.dsg", "(DSDA-Doom 0.28)"},
        {"dsda029-map01.dsg", "(DSDA-Doom 0.29)"},
    };
    const std::vector<std::uint8_t> appended{'T', 0xe6, 1, 0, 0, 0, 'X'};
    for (const auto& [fixture, release] : cases) {
        SCOPED_TRACE(fixture);
        support::TempDir dir;
        Image image = Fixture(fixture);
        image.insert(image.end(), appended.begin(), appended.end());
        std::string path = Copy(dir, image);
        ScriptRun print = Script({"--print", path});
        EXPECT_EQ(print.status, 0) << print.err;
        EXPECT_NE(print.out.find(release), std::string::npos) << print.out;
        ScriptRun set = Script({"--set", "health=150", path});
        EXPECT_EQ(set.status, 0) << set.err;
        Image written = support::ReadFile(path);
        ASSERT_EQ(written.size(), image.size());
        EXPECT_TRUE(std::equal(appended.begin(), appended.end(), written.end() - 7));
        EXPECT_FALSE(written == image);
    }
}

// DOOM 1.9's loader reads nothing after the marker that ends its thinkers,
// and Crispy Doom's looks for its trailer from the file's end: bytes after
// the marker (a copy of the player's map object among them, which the body
// search must not take) leave the body where the walk finds it. The body
// and the record both get the new health; every other byte is kept;
// --check warns of the bytes.
TEST(Formats, BytesAfterDoom19sMarkerLeaveTheBodyWhereTheWalkEnds) {
    struct Case {
        const char* what;
        const char* fixture;
        const Layout* layout;
        std::int64_t bodyHealth;
        std::int64_t marker;
        bool copyOfBody;  // the body's class byte and map object, then 0x1d
    } cases[] = {
        {"DOOM 1.9, text with a 0x1d", "doom2-map01.dsg", &Doom19Layout, 26288, 42729, false},
        {"DOOM 1.9, a copy of the body", "doom2-map01.dsg", &Doom19Layout, 26288, 42729, true},
        {"Chocolate Doom 3.1.1's two players", "chocolate311-coop.dsg", &Doom19Layout, 26568, 47845,
         true},
        {"Crispy Doom, before its trailer", "crispy71-map01-cheats.dsg", &CrispyLayout, 26288,
         42729, true},
    };
    constexpr std::int64_t RecordHealth = 52 + 32;
    constexpr std::int64_t BodyHealthAt = 108;
    constexpr std::int64_t MobjBytes = 4 + 154;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        support::TempDir dir;
        Image image = Fixture(c.fixture);
        ASSERT_EQ(image[static_cast<std::size_t>(c.marker)], 0x1d);
        Image extra{'T', 'A', 'L', 0x1d, 'V', 'I', 'R', 'O', 'N'};
        if (c.copyOfBody) {
            // On a multiple of four, as the game places a map object.
            extra.assign(static_cast<std::size_t>(3 - c.marker % 4), 'X');
            auto from = image.begin() + (c.bodyHealth - BodyHealthAt - 4);
            extra.insert(extra.end(), from, from + MobjBytes);
            extra.push_back(0x1d);
        }
        image.insert(image.begin() + c.marker + 1, extra.begin(), extra.end());
        std::string path = Copy(dir, image);

        SaveFile file(path, PosixFileOps(), OpenMode::ReadOnly);
        Savegame save{.file = file};
        DetectLayout(save);
        EXPECT_EQ(save.layout, c.layout);
        EXPECT_EQ(BodyHealthAddress(save, PlayerRef{0}), c.bodyHealth);

        ScriptRun set = Script({"--set", "health=150", path});
        EXPECT_EQ(set.status, 0) << set.err;
        EXPECT_EQ(set.err.find("not found"), std::string::npos) << set.err;
        Image want = image;
        support::PutLE(want, RecordHealth, 4, 150);
        support::PutLE(want, c.bodyHealth, 4, 150);
        EXPECT_TRUE(support::ReadFile(path) == want);

        ScriptRun check = Script({"--check", path});
        EXPECT_EQ(check.status, 0) << check.out;
        std::string warning = path + ":" + std::to_string(c.marker + 1) + ": warning: " +
                              std::to_string(image.size() - static_cast<std::size_t>(c.marker) - 1);
        EXPECT_NE(check.out.find(warning), std::string::npos) << check.out;
        EXPECT_EQ(Script({"--check", "--strict", path}).status, 1);
    }
}

// The WAD a save needs, as the save names it.
TEST(Formats, TheWadTheSaveNames) {
    struct Case {
        const char* fixture;
        const char* line;
    } cases[] = {
        {"crispy-map01.dsg", "\nWAD: freedoom2.wad\n"},
        {"woof-map01.dsg", "\nWAD: freedoom2.wad\n"},
        {"dsda21-map01.dsg", "\nWAD: freedoom2.wad freedoom2.gwa dsda-doom.wad dsda-doom.gwa\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        ScriptRun run = Script({"--print", std::string(TALVIRON_FIXTURES) + "/" + c.fixture});
        EXPECT_NE(run.out.find(c.line), std::string::npos) << run.out;
    }
}

}  // namespace
}  // namespace talviron

namespace talviron {
namespace {

// A format whose thinkers are walked brings all the check needs: its
// world, its ends, its body rule. A new layout that forgets one fails here.
TEST(Layouts, EveryWalkedFormatBringsItsCheckRules) {
    for (const Layout* layout : AllLayouts()) {
        SCOPED_TRACE(layout->name);
        EXPECT_EQ(layout->thinkers != nullptr, layout->check != nullptr);
        if (layout->check == nullptr) continue;
        EXPECT_NE(layout->body, nullptr);
        EXPECT_NE(layout->check->ends, nullptr);
        EXPECT_NE(std::string(layout->check->coverage), "");
        EXPECT_GT(int{layout->body->sectorRecord}, 0);
        EXPECT_GE(layout->body->afterWorld, 0);
    }
}

TEST(Findings, EveryKindHasItsOwnNameAndASeverity) {
    std::set<std::string> names;
    for (int k = 0; k <= static_cast<int>(FindingKind::PlayerState); ++k) {
        auto kind = static_cast<FindingKind>(k);
        std::string name = KindName(kind);
        EXPECT_FALSE(name.empty()) << k;
        EXPECT_TRUE(names.insert(name).second) << name;
        EXPECT_NE(std::string(SeverityName(SeverityOf(kind))), "");
    }
}

}  // namespace
}  // namespace talviron
