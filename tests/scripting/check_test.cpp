// --check, --list and several files for --print and --json, on the real
// saves of tests/fixtures and on copies of them broken in each way the
// check knows.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "control/list_command.hpp"
#include "control/scripting.hpp"
#include "savegame/save_check.hpp"
#include "savegame/savegame.hpp"
#include "support/bytes.hpp"
#include "support/temp_dir.hpp"

namespace talviron {
namespace {

namespace fs = std::filesystem;
using support::Image;
using support::PutBytes;
using support::PutLE;
using support::ReadFile;
using support::TempDir;
using support::WriteFile;

std::string Fixture(const std::string& name) {
    return std::string(TALVIRON_FIXTURES_DIR) + "/" + name;
}

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

Outcome Script(const std::vector<std::string>& arguments, const FileOps& ops = PosixFileOps()) {
    std::ostringstream out, err;
    int status = RunScripting(arguments, out, err, ops);
    return {status, out.str(), err.str()};
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A copy of the map object block (class byte, pad, 154 bytes) at from,
// put in at to: the walk stays whole, the file grows by 156 bytes.
void InsertMobj(Image& image, std::size_t from, std::size_t to) {
    Image block(image.begin() + static_cast<std::ptrdiff_t>(from),
                image.begin() + static_cast<std::ptrdiff_t>(from + 156));
    image.insert(image.begin() + static_cast<std::ptrdiff_t>(to), block.begin(), block.end());
}

struct Sound {
    const char* file;
    const char* format;
};

const Sound SoundSaves[] = {
    {"chocolate-map01-cheats.dsg", "DOOM 1.9"},
    {"doom2-map01.dsg", "DOOM 1.9"},
    {"doom1-e1m1.dsg", "DOOM 1.9"},
    {"doom1-e1m1-coop.dsg", "DOOM 1.9"},
    // Player 2 dead: record 0, body below it, as the game writes them.
    {"chocolate-coop-dead.dsg", "DOOM 1.9"},
    {"crispy-coop-dead.dsg", "Crispy Doom"},
    {"crispy-map01.dsg", "Crispy Doom"},
    {"crispy-map01-cheats.dsg", "Crispy Doom"},
    {"woof-map01.dsg", "Woof!"},
    {"woof-map01-cheats.dsg", "Woof!"},
    {"woof-map01-shots.dsg", "Woof!"},
    {"woof202-map07-thinkers-a.dsg", "Woof!"},
    {"woof-map07-thinkers-b.dsg", "Woof!"},
    {"woof109-map01-cheats.dsg", "Woof!"},
    {"dsda21-map01.dsg", "DSDA-Doom 0.25"},
    {"dsda21-map01-cheats.dsg", "DSDA-Doom 0.25"},
    {"dsda2-map01-cheats.dsg", "DSDA-Doom 0.25"},
    {"dsda9-map07-thinkers-a.dsg", "DSDA-Doom 0.25"},
    {"dsda21-map07-thinkers-b.dsg", "DSDA-Doom 0.25"},
    // The current releases: a fresh start, the cheats, moving sectors, a
    // two-player netgame and -solo-net (tests/fixtures/README.md).
    {"chocolate311-map01.dsg", "DOOM 1.9"},
    {"chocolate311-coop.dsg", "DOOM 1.9"},
    {"crispy71-map01.dsg", "Crispy Doom"},
    {"crispy71-coop.dsg", "Crispy Doom"},
    {"woof15-map01.dsg", "Woof! 15"},
    {"woof15-map01-cheats.dsg", "Woof! 15"},
    {"woof15-map07-thinkers-a.dsg", "Woof! 15"},
    {"woof15-coop.dsg", "Woof! 15"},
    {"woof15-solonet.dsg", "Woof! 15"},
    {"woof14-map01.dsg", "Woof! 12-14"},
    {"woof14-map01-cheats.dsg", "Woof! 12-14"},
    {"woof14-map07-thinkers-a.dsg", "Woof! 12-14"},
    {"woof14-coop.dsg", "Woof! 12-14"},
    {"woof14-solonet.dsg", "Woof! 12-14"},
    {"nugget-map01.dsg", "Nugget Doom 5"},
    {"nugget-map01-cheats.dsg", "Nugget Doom 5"},
    {"nugget-map07-thinkers-a.dsg", "Nugget Doom 5"},
    {"nugget-coop.dsg", "Nugget Doom 5"},
    {"nugget-solonet.dsg", "Nugget Doom 5"},
    {"dsda029-map01.dsg", "DSDA-Doom 0.29"},
    {"dsda029-map01-cheats.dsg", "DSDA-Doom 0.29"},
    {"dsda029-map07-rising.dsg", "DSDA-Doom 0.29"},
    {"dsda029-map01-solonet.dsg", "DSDA-Doom 0.29"},
    {"dsda028-map01.dsg", "DSDA-Doom 0.28"},
    {"dsda028-map01-cheats.dsg", "DSDA-Doom 0.28"},
    {"dsda028-map07-rising.dsg", "DSDA-Doom 0.28"},
    {"dsda028-map01-solonet.dsg", "DSDA-Doom 0.28"},
    {"dsda027-map01.dsg", "DSDA-Doom 0.27"},
    {"dsda027-map01-cheats.dsg", "DSDA-Doom 0.27"},
    {"dsda027-map07-rising.dsg", "DSDA-Doom 0.27"},
    {"dsda027-map01-solonet.dsg", "DSDA-Doom 0.27"},
    {"dsda029-coop.dsg", "DSDA-Doom 0.29"},
    {"dsda028-coop.dsg", "DSDA-Doom 0.28"},
    {"dsda027-coop.dsg", "DSDA-Doom 0.27"},
};

bool InCi() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string_view(ci) == "true";
}

// The IWAD a fixture's map comes from: the fixtures of Freedoom: Phase 1
// are named after E1M1, but for the dead co-op player's.
std::string IwadOf(const std::string& fixture) {
    bool phase1 =
        fixture.find("e1m1") != std::string::npos || fixture.find("coop-dead") != std::string::npos;
    return phase1 ? "/usr/share/games/doom/freedoom1.wad" : "/usr/share/games/doom/freedoom2.wad";
}

#define REQUIRE_FREEDOOM()                                                                 \
    for (const char* wad :                                                                 \
         {"/usr/share/games/doom/freedoom1.wad", "/usr/share/games/doom/freedoom2.wad"}) { \
        if (!fs::exists(wad)) {                                                            \
            if (InCi()) FAIL() << wad << " is missing in CI (the freedoom package)";       \
            GTEST_SKIP() << wad << " is not installed (the freedoom package)";             \
        }                                                                                  \
    }

bool HasLineWith(const std::string& out, const std::string& start, const std::string& part) {
    for (const std::string& line : Lines(out)) {
        if (line.starts_with(start) && line.find(part) != std::string::npos) return true;
    }
    return false;
}

TEST(Check, SoundFixturesAreOkWithTheMap) {
    REQUIRE_FREEDOOM();
    for (const Sound& sound : SoundSaves) {
        SCOPED_TRACE(sound.file);
        std::string path = Fixture(sound.file);
        Outcome run = Script({"--check", "--strict", "--wad", IwadOf(sound.file), path});
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_TRUE(run.out.ends_with(path + ": ok (" + sound.format + ")\n")) << run.out;
        EXPECT_TRUE(HasLineWith(run.out, path + ": note: walked with the map ",
                                " of " + IwadOf(sound.file) + ": "))
            << run.out;
        EXPECT_FALSE(HasLineWith(run.out, path, ": error: ")) << run.out;
        EXPECT_FALSE(HasLineWith(run.out, path, ": warning: ")) << run.out;
        EXPECT_EQ(run.err, "");
    }
}

// The WADs a save names are looked for, but not those that hold no map:
// Woof! 14.5.0 names its own woofhud.lmp after freedoom2.wad.
TEST(Check, TheSavesWadsWithoutTheLumpsThatHoldNoMap) {
    REQUIRE_FREEDOOM();
    std::string path = Fixture("woof14-map01.dsg");
    Outcome run = Script({"--check", "--strict", path});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(
        HasLineWith(run.out, path + ": note: walked with the map MAP01 of ", "freedoom2.wad"))
        << run.out;
    EXPECT_TRUE(run.out.ends_with(path + ": ok (Woof! 12-14)\n")) << run.out;
}

// A WAD given with --wad that gives no map is named with the reason, as a
// note, also when the thinkers are then found without the map.
TEST(Check, AWadGivenThatGivesNoMapIsSaid) {
    REQUIRE_FREEDOOM();
    TempDir dir;
    const std::string fifo = dir.File("pipe.wad");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // MAP20: a DOOM 1.9 save keeps it as episode 1, map 20, which
    // freedoom1.wad lacks.
    const std::string path = Fixture("chocolate-map20.dsg");
    struct Case {
        const char* what;
        std::string wad;
        std::string reason;
    };
    const Case cases[] = {
        {"missing", dir.File("none.wad"), dir.File("none.wad") + ": "},
        {"a FIFO", fifo, fifo + ": not a regular file"},
        {"without the map", IwadOf("doom1-e1m1.dsg"), "no map E1M20 in the WADs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Outcome run = Script({"--check", "--strict", "--wad", c.wad, path});
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_TRUE(HasLineWith(run.out, path + ": note: the WAD given was not used: ", c.reason))
            << run.out;
        EXPECT_TRUE(HasLineWith(run.out, path + ": note: walked without the map: ", "")) << run.out;
        EXPECT_TRUE(run.out.ends_with(path + ": ok (DOOM 1.9)\n")) << run.out;
        Outcome json = Script({"--check", "--json", "--wad", c.wad, path});
        EXPECT_NE(json.out.find("\"kind\":\"map-unusable\""), std::string::npos) << json.out;
    }
}

// Without the map, the start is looked for and taken only when the walk
// from it reaches the end marker: on every sound save it is found.
TEST(Check, SoundFixturesAreOkWithoutTheMap) {
    for (const Sound& sound : SoundSaves) {
        SCOPED_TRACE(sound.file);
        SaveFile file(Fixture(sound.file), PosixFileOps(), OpenMode::ReadOnly);
        Savegame save{.file = file};
        DetectLayout(save);
        EXPECT_STREQ(save.layout->name, sound.format);
        SaveCheck check = CheckSave(save);
        EXPECT_EQ(check.map, "");
        for (const CheckProblem& p : check.problems) {
            EXPECT_EQ(p.severity, Severity::Note) << p.message;
            EXPECT_NE(p.kind, FindingKind::ThinkersNotChecked) << p.message;
        }
    }
}

struct Broken {
    const char* what;
    const char* fixture;
    std::function<void(Image&)> breakIt;
    std::int64_t offset;
    const char* kind;
    Severity severity;
    const char* message;  // the start of the problem's text
};

constexpr Severity E = Severity::Error;
constexpr Severity W = Severity::Warning;
constexpr Severity N = Severity::Note;

const Broken BrokenSaves[] = {
    {"truncated in a map object", "chocolate-map01-cheats.dsg", [](Image& i) { i.resize(30000); },
     29924, "past-end", E, "the map object at 29924 runs past the end of the file (30000 bytes)"},
    {"truncated in the world", "chocolate-map01-cheats.dsg", [](Image& i) { i.resize(2000); }, 332,
     "past-end", E, "the world of MAP01 ("},
    {"a block deleted in the world", "chocolate-map01-cheats.dsg",
     [](Image& i) { i.erase(i.begin() + 5000, i.begin() + 5100); }, 26178, "thinker-class", E,
     "unknown thinker class 255 at 26178"},
    {"a block deleted in the thinkers", "woof-map01.dsg",
     [](Image& i) { i.erase(i.begin() + 40000, i.begin() + 40100); }, 41052, "thinker-class", E,
     "unknown special class 88 at 41052"},
    {"truncated in the specials", "crispy-map01.dsg", [](Image& i) { i.resize(42500); }, 42476,
     "past-end", E, "the glow special at 42476 runs past the end of the file (42500 bytes)"},
    {"a Woof! save cut in its snapshot", "woof-map01.dsg", [](Image& i) { i.resize(100000); },
     100000, "cut-short", W, "the file ends "},
    {"a Woof! save cut after its marker", "woof-map01.dsg", [](Image& i) { i.resize(59293); },
     59293, "cut-short", W, "the file ends 0 bytes after the end marker at 59292"},
    {"a Woof! save cut before its marker", "woof-map01.dsg", [](Image& i) { i.resize(59290); },
     59016, "past-end", E, "the random number and automap state after the specials (from 59016)"},
    {"a map object's class byte", "doom1-e1m1.dsg", [](Image& i) { i[19606 + 5 * 156] = 9; },
     19606 + 5 * 156, "thinker-class", E,
     "unknown thinker class 9 at 20386 (the game stops: \"Unknown tclass 9 in savegame\")"},
    {"the body's class byte", "chocolate-map01-cheats.dsg", [](Image& i) { i[26178] = 5; }, 26178,
     "thinker-class", E, "unknown thinker class 5 at 26178"},
    {"a special's class byte", "chocolate-map01-cheats.dsg", [](Image& i) { i[42403] = 8; }, 42403,
     "thinker-class", E, "unknown special class 8 at 42403"},
    {"a map object's class byte, Woof!", "woof-map01.dsg", [](Image& i) { i[34932] = 9; }, 34932,
     "thinker-class", E,
     "unknown thinker class 9 at 34932 (the game stops: \"Unknown tclass 9 in savegame\")"},
    {"a special's class byte, Woof!", "woof-map01.dsg", [](Image& i) { i[58297] = 200; }, 58297,
     "thinker-class", E,
     "unknown special class 200 at 58297 (the game stops: \"P_UnarchiveSpecials:Unknown tclass "
     "200 in savegame\")"},
    {"a map object's class byte, Woof! 15", "woof15-map01.dsg", [](Image& i) { i[34932] = 9; },
     34932, "thinker-class", E,
     "unknown thinker class 9 at 34932 (the game stops: \"Unknown tclass 9 in savegame\")"},
    {"a map object's class byte, Woof! 14", "woof14-map01.dsg", [](Image& i) { i[34936] = 9; },
     34936, "thinker-class", E,
     "unknown thinker class 9 at 34936 (the game stops: \"Unknown tclass 9 in savegame\")"},
    // Nugget Doom's map objects are 245 bytes: their class bytes sit at any
    // place, the padding after them from 0 to 3 bytes.
    {"a map object's class byte, Nugget Doom", "nugget-map01.dsg", [](Image& i) { i[35081] = 9; },
     35081, "thinker-class", E,
     "unknown thinker class 9 at 35081 (the game stops: \"Unknown tclass 9 in savegame\")"},
    {"a special's class byte, Nugget Doom", "nugget-map01.dsg", [](Image& i) { i[61143] = 200; },
     61143, "thinker-class", E,
     "unknown special class 200 at 61143 (the game stops: \"P_UnarchiveSpecials:Unknown tclass "
     "200 in savegame\")"},
    {"truncated Nugget Doom save", "nugget-map01.dsg", [](Image& i) { i.resize(100000); }, 100000,
     "cut-short", W,
     "the file ends 38579 bytes after the end marker at 61420, before Nugget Doom's level times "
     "and snapshot end (at 125597)"},
    // Its periodic autosaves end after its 156 bytes: whole, nothing to say.
    {"Nugget Doom's autosave without a snapshot, cut one byte short", "nugget-map01.dsg",
     [](Image& i) { i.resize(61420 + 1 + 155); }, 61576, "cut-short", W,
     "the file ends 155 bytes after the end marker at 61420"},
    {"a scroller's class byte, Woof!", "woof-map01.dsg", [](Image& i) { i[58893] = 200; }, 58893,
     "thinker-class", E, "unknown special class 200 at 58893"},
    {"truncated in Woof!'s specials", "woof-map01.dsg", [](Image& i) { i.resize(58500); }, 58484,
     "past-end", E, "the glow special at 58484 runs past the end of the file (58500 bytes)"},
    {"a map object's class byte, DSDA-Doom", "dsda21-map01.dsg", [](Image& i) { i[47233] = 30; },
     47233, "thinker-class", E,
     "unknown thinker class 30 at 47233 (the game stops: \"P_TrueUnarchiveSpecials: Unknown tc 30 "
     "in extraction\")"},
    {"a special's class byte, DSDA-Doom", "dsda21-map01.dsg", [](Image& i) { i[85348] = 30; },
     85348, "thinker-class", E, "unknown thinker class 30 at 85348"},
    {"a class DSDA-Doom has but no map made", "dsda21-map01.dsg", [](Image& i) { i[85348] = 8; },
     85348, "thinker-unmeasured", N,
     "thinker class 8 at 85348 is one the game has, but no DOOM map here has made one: its size "
     "is not known, so the walk stops there"},
    // The fifth map object's class byte (the player's body is the first);
    // 0.27's records are 8 bytes shorter, its header 112 bytes longer here.
    {"a map object's class byte, DSDA-Doom 0.29", "dsda029-map01.dsg",
     [](Image& i) { i[83677 + 5 * 465] = 200; }, 86002, "thinker-class", E,
     "unknown thinker class 200 at 86002 (the game stops: \"P_UnarchiveSpecials: Unknown tc 200 "
     "in extraction\")"},
    {"a map object's class byte, DSDA-Doom 0.28", "dsda028-map01.dsg",
     [](Image& i) { i[83677 + 5 * 465] = 200; }, 86002, "thinker-class", E,
     "unknown thinker class 200 at 86002 (the game stops: \"P_UnarchiveSpecials: Unknown tc 200 "
     "in extraction\")"},
    {"a map object's class byte, DSDA-Doom 0.27", "dsda027-map01.dsg",
     [](Image& i) { i[83781 + 5 * 465] = 200; }, 86106, "thinker-class", E,
     "unknown thinker class 200 at 86106 (the game stops: \"P_UnarchiveSpecials: Unknown tc 200 "
     "in extraction\")"},
    // The walk, 196 bytes early, meets a script's class byte inside a map
    // object: walked by the script's size, it stops where the game does.
    {"a block deleted in the world, DSDA-Doom 0.29", "dsda029-map01.dsg",
     [](Image& i) { i.erase(i.begin() + 57648, i.begin() + 57648 + 196); }, 140664, "thinker-class",
     E, "unknown thinker class 129 at 140664"},
    // A script's class (Hexen's ACS) where a map object's was: the loader
    // takes the script's 256 bytes, and the next class byte is inside the
    // map object after it.
    {"the Hexen scripts' class, DSDA-Doom 0.29", "dsda029-map07-rising.dsg",
     [](Image& i) { i[37933 + 465] = 27; }, 62916, "thinker-class", E,
     "unknown thinker class 85 at 62916 (the game stops: \"P_UnarchiveSpecials: Unknown tc 85 in "
     "extraction\")"},
    {"truncated in DSDA-Doom's map objects", "dsda21-map01.dsg", [](Image& i) { i.resize(60000); },
     59939, "past-end", E, "the map object at 59939 runs past the end of the file (60000 bytes)"},
    {"the end marker", "doom2-map01.dsg", [](Image& i) { i[42729] = 0x1c; }, 42729, "end-marker", E,
     "no end marker: the byte after the end of specials at 42728 is 28"},
    {"trailing garbage", "chocolate-map01-cheats.dsg",
     [](Image& i) {
         i.insert(i.end(), {'G', 'A', 'R'});
     },
     42730, "left-over", W, "3 bytes after the end marker at 42729 that no known trailer explains"},
    {"garbage after Crispy's trailer", "crispy-map01-cheats.dsg",
     [](Image& i) {
         i.insert(i.end(), {1, 2});
     },
     42826, "left-over", W, "2 bytes at 42826 that are not text of Crispy Doom's trailer"},
    {"garbage after Woof!'s snapshot", "woof-map01-cheats.dsg",
     [](Image& i) {
         i.insert(i.end(), {0, 0, 0, 0});
     },
     123323, "left-over", W,
     "4 bytes after Woof!'s snapshot, from 123323, that no known trailer explains"},
    {"garbage after DSDA-Doom's marker", "dsda2-map01-cheats.dsg",
     [](Image& i) { i.insert(i.end(), {'x'}); }, 94447, "left-over", W,
     "1 bytes after the end marker at 94446 that no known trailer explains"},
    // What DSDA-Doom reads after the thinkers' lists, up to its marker.
    {"a sound target past the map objects, DSDA-Doom 0.28", "dsda028-map01.dsg",
     [](Image& i) { PutLE(i, 133117, 4, 60000); }, 133117, "links", E,
     "sector 0's sound target is map object 60000 (at 133117), but the thinkers hold 104 (the "
     "game stops: \"Corrupt savegame\")"},
    {"a block's count made huge, DSDA-Doom 0.29", "dsda029-map01.dsg",
     [](Image& i) { PutLE(i, 134701, 4, 100000000); }, 134701, "past-end", E,
     "the 100000000 entries of block 0 of the blockmap (count at 134701) run past the end of the "
     "file (141082 bytes)"},
    {"a count below 0, DSDA-Doom 0.27", "dsda027-map01.dsg",
     [](Image& i) { PutLE(i, 137861, 4, 0xffffffff); }, 137861, "links", E,
     "the count of the friends' list is -1 (at 137861), below 0: the game reads none and loads a "
     "broken game"},
    {"a block's link to no map object, DSDA-Doom 0.25", "dsda21-map01.dsg",
     [](Image& i) { PutLE(i, 88352, 4, 0); }, 88352, "links", E,
     "an entry of block 66 of the blockmap names no map object (0 at 88352) (the game stops: "
     "\"P_UnArchiveBlockLinks: mobj does not exist!\")"},
    {"a map object's sector whose list does not name it, DSDA-Doom 0.28", "dsda028-map01.dsg",
     [](Image& i) { PutLE(i, 139793, 4, 1); }, 139793, "links", E,
     "an entry of the sectors map object 1 touches is sector 1 (at 139793), whose list does not "
     "name it (the game stops: \"dsda_UnArchiveMSecNodes: mobj missing in sector msecnodes!\")"},
    {"a map object's sector past the map's, DSDA-Doom 0.25", "dsda21-map01.dsg",
     [](Image& i) { PutLE(i, 93176, 4, 500); }, 93176, "links", E,
     "an entry of the sectors map object 1 touches is sector 500 (at 93176), but the map has "
     "198: the game reads outside its sectors"},
    {"the automap's marks made huge, DSDA-Doom 0.27", "dsda027-map01.dsg",
     [](Image& i) { PutLE(i, 141137, 4, 1000000); }, 141137, "past-end", E,
     "the 1000000 entries of the automap's marks (count at 141137) run past the end of the file "
     "(141158 bytes)"},
    {"DSDA-Doom 0.28's end marker", "dsda028-map01.dsg", [](Image& i) { i[141053] = 0; }, 141053,
     "end-marker", E,
     "no end marker: the byte after the port's counters is 0 at 141053, not 0xe6 (the game "
     "stops: \"G_DoLoadGame: Bad savegame\")"},
    {"a byte of DSDA-Doom 0.29's last values deleted", "dsda029-map01.dsg",
     [](Image& i) { i.erase(i.begin() + 141080); }, 141081, "past-end", E,
     "the end marker at 141081 runs past the end of the file (141081 bytes)"},
    {"bytes after DSDA-Doom 0.28's marker", "dsda028-map01.dsg",
     [](Image& i) {
         i.insert(i.end(), {'T', 0xe6, 'X'});
     },
     141054, "left-over", W,
     "3 bytes after the end marker at 141053 that no known trailer explains"},
    {"health apart", "chocolate-map01-cheats.dsg", [](Image& i) { PutLE(i, 26288, 4, 150); }, 26288,
     "health-apart", W,
     "player 1's health is 100 in the record (at 84) but 150 in the body (at 26288)"},
    {"health apart, Woof!", "woof109-map01-cheats.dsg", [](Image& i) { PutLE(i, 33944, 4, 7); },
     33944, "health-apart", W, "player 1's health is 100 in the record (at 232) but 7 in the body"},
    {"health apart, DSDA-Doom", "dsda21-map01.dsg", [](Image& i) { PutLE(i, 314, 4, 250); }, 45505,
     "health-apart", W, "player 1's health is 250 in the record (at 314) but 100 in the body"},
    {"a dead player's record above 0", "chocolate-coop-dead.dsg",
     [](Image& i) { PutLE(i, 364, 4, 3); }, 41836, "health-apart", W,
     "player 2's health is 3 in the record (at 364) but -4 in the body (at 41836)"},
    {"armour without a type", "crispy-map01-cheats.dsg", [](Image& i) { i[92] = 0; }, 92,
     "armor-type", W, "player 1 has 200 armor points (at 88) but no armor type (0 at 92)"},
    {"ammunition above its maximum", "woof-map01-cheats.dsg",
     [](Image& i) { PutLE(i, 344, 4, 101); }, 344, "ammo-above-max", W,
     "player 1's shells are 101 (at 344), above their maximum 100 (at 360)"},
    {"a maximum below the normal", "chocolate-map01-cheats.dsg",
     [](Image& i) {
         PutLE(i, 232, 4, 400);
         PutLE(i, 236, 4, 20);
     },
     236, "max-below-normal", W,
     "player 1's maximum of rockets is 20 (at 236), below the normal 50"},
    {"a doll added", "chocolate-map01-cheats.dsg", [](Image& i) { InsertMobj(i, 26178, 26178); },
     26180, "voodoo-doll", N,
     "2 map objects name player 1 (at 26180, 26336): the last, at 26336, is the body; the "
     "others are voodoo dolls"},
    {"a player without a body", "doom1-e1m1-coop.dsg", [](Image& i) { PutLE(i, 41860, 4, 0); }, 44,
     "no-body", E, "player 2 is marked present (at 44) but no map object after the records"},
    {"no ready weapon", "dsda2-map01-cheats.dsg", [](Image& i) { PutLE(i, 484, 4, 12); }, 484,
     "records", E, "player 1's ready weapon is 12 (at 484), not one of the game's nine"},
    {"a pending weapon out of range, Woof!", "woof-map01.dsg",
     [](Image& i) { PutLE(i, 176 + 124, 4, 92); }, 300, "records", E,
     "player 1's pending weapon is 92 (at 300)"},
    // The status bar draws a weapon's number by its owned value: one of two
    // pictures (Crispy Doom's shotgun slot by the super shotgun's too).
    {"a weapon's owned value, DOOM 1.9", "chocolate311-map01.dsg",
     [](Image& i) { PutLE(i, 180, 4, 1 << 24); }, 180, "records", E,
     "player 1's shotgun owned is 16777216 (at 180), not 0 or 1: the status bar draws"},
    {"the super shotgun's owned value, Crispy Doom", "crispy71-map01.dsg",
     [](Image& i) { PutLE(i, 204, 4, 2); }, 204, "records", E,
     "player 1's super shotgun owned is 2 (at 204), not 0 or 1"},
    {"a weapon's owned value, DSDA-Doom 0.29", "dsda029-map01.dsg",
     [](Image& i) { PutLE(i, 488, 4, -2); }, 488, "records", E,
     "player 1's shotgun owned is -2 (at 488), not 0 or 1"},
    // A hazard's count running with no interval: DSDA-Doom divides the
    // level time by the interval on every tic.
    {"a hazard without its interval, DSDA-Doom 0.29", "dsda029-map01.dsg",
     [](Image& i) { PutLE(i, 276 + 784, 4, 35); }, 1064, "records", E,
     "player 1's hazard interval is 0 (at 1064) while its count is 35 (at 1060): the game "
     "divides by it on every tic"},
    {"a hazard without its interval, DSDA-Doom 0.27", "dsda027-map01.dsg",
     [](Image& i) { PutLE(i, 388 + 776, 4, 35); }, 1168, "records", E,
     "player 1's hazard interval is 0 (at 1168) while its count is 35 (at 1164)"},
    {"larger than the game's buffer", "chocolate-map01-cheats.dsg",
     [](Image& i) {
         // Copies of a map object that names no player, until the game is too large.
         while (i.size() <= 180224) InsertMobj(i, 26334, 26334);
     },
     180224, "buffer-limit", W,
     "the game is 180322 bytes, more than the original game's save buffer of 180224 (0x2c000): "
     "DOOM and Chocolate Doom (with its default vanilla_savegame_limit 1) stop with \"Savegame "
     "buffer overrun\""},
    {"not a savegame", "chocolate-map01-cheats.dsg",
     [](Image& i) { std::fill(i.begin(), i.begin() + 64, 'x'); }, 24, "unknown-format", E, ""},
};

TEST(Check, BrokenCopiesNameTheProblemItsOffsetAndSeverity) {
    REQUIRE_FREEDOOM();
    for (const Broken& broken : BrokenSaves) {
        SCOPED_TRACE(broken.what);
        TempDir dir;
        std::string path = dir.File("broken.dsg");
        Image image = ReadFile(Fixture(broken.fixture));
        broken.breakIt(image);
        WriteFile(path, image);
        const std::string wad = IwadOf(broken.fixture);
        const int status = broken.severity == Severity::Error ? 1 : 0;
        const std::string severity = SeverityName(broken.severity);

        Outcome text = Script({"--check", "--wad", wad, path});
        EXPECT_EQ(text.status, status) << text.out;
        std::string line =
            path + ":" + std::to_string(broken.offset) + ": " + severity + ": " + broken.message;
        EXPECT_NE(text.out.find(line), std::string::npos) << text.out;
        Outcome strict = Script({"--check", "--strict", "--wad", wad, path});
        EXPECT_EQ(strict.status, broken.severity == Severity::Note ? 0 : 1) << strict.out;

        Outcome json = Script({"--check", "--json", "--wad", wad, path});
        EXPECT_EQ(json.status, status);
        std::vector<std::string> lines = Lines(json.out);
        ASSERT_EQ(lines.size(), 1u) << json.out;
        EXPECT_TRUE(lines[0].starts_with("{\"file\":")) << lines[0];
        EXPECT_NE(lines[0].find(status == 1 ? "\"ok\":false" : "\"ok\":true"), std::string::npos);
        std::string problem = "{\"offset\":" + std::to_string(broken.offset) + ",\"severity\":\"" +
                              severity + "\",\"kind\":\"" + broken.kind + "\"";
        EXPECT_NE(lines[0].find(problem), std::string::npos) << lines[0];
    }
}

// Woof! 15's status bar tests the owned values as flags: any value loads.
TEST(Check, AnOwnedValueIsNoErrorWhereTheBarTestsAFlag) {
    REQUIRE_FREEDOOM();
    TempDir dir;
    std::string path = dir.File("owned.dsg");
    Image image = ReadFile(Fixture("woof15-map01.dsg"));
    PutLE(image, 288, 4, 1 << 24);
    WriteFile(path, image);
    Outcome run = Script({"--check", "--wad", IwadOf("woof15-map01.dsg"), path});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out.find("owned is"), std::string::npos) << run.out;
}

// A hazard that runs with its interval is what the game keeps.
TEST(Check, AHazardWithItsIntervalIsNoError) {
    REQUIRE_FREEDOOM();
    TempDir dir;
    std::string path = dir.File("hazard.dsg");
    Image image = ReadFile(Fixture("dsda029-map01.dsg"));
    PutLE(image, 276 + 784, 4, 35);
    image[276 + 788] = 8;
    WriteFile(path, image);
    Outcome run = Script({"--check", "--wad", IwadOf("dsda029-map01.dsg"), path});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out.find("hazard interval"), std::string::npos) << run.out;
}

// Without the map, DSDA-Doom's marker is found from the end of the file:
// bytes after it are a warning, the walk done, in every release. (An 0xe6
// among them may be taken for the marker: only the map's walk is exact.)
TEST(Check, WithoutTheMapBytesAfterDsdaDoomsMarkerAreAWarning) {
    for (const char* fixture :
         {"dsda21-map01.dsg", "dsda027-map01.dsg", "dsda028-map01.dsg", "dsda029-map01.dsg"}) {
        SCOPED_TRACE(fixture);
        TempDir dir;
        std::string path = dir.File("appended.dsg");
        Image image = ReadFile(Fixture(fixture));
        const auto marker = static_cast<std::int64_t>(image.size()) - 1;
        image.insert(image.end(), {'T', 'A', 'L'});
        WriteFile(path, image);
        SaveFile file(path, PosixFileOps(), OpenMode::ReadOnly);
        Savegame save{.file = file};
        DetectLayout(save);
        SaveCheck check = CheckSave(save);
        int warnings = 0;
        for (const CheckProblem& p : check.problems) {
            EXPECT_NE(p.severity, Severity::Error) << p.message;
            EXPECT_NE(p.kind, FindingKind::ThinkersNotChecked) << p.message;
            if (p.severity != Severity::Warning) continue;
            ++warnings;
            EXPECT_EQ(p.kind, FindingKind::LeftOver);
            EXPECT_EQ(p.offset, marker + 1);
            EXPECT_TRUE(
                p.message.starts_with("3 bytes after the end marker at " + std::to_string(marker)))
                << p.message;
        }
        EXPECT_EQ(warnings, 1);
    }
}

// Without the map a walk that does not reach the end marker is no proof
// of a fault: the check says what it could not check, and the exit
// status stays 0.
TEST(Check, WithoutTheMapABrokenWalkIsANote) {
    TempDir dir;
    std::string path = dir.File("broken.dsg");
    Image image = ReadFile(Fixture("chocolate-map01-cheats.dsg"));
    image.resize(30000);
    WriteFile(path, image);
    Outcome run = Script({"--check", path});
    EXPECT_EQ(run.status, 0) << run.out;
    std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 2u) << run.out;
    EXPECT_TRUE(lines[0].starts_with(
        path + ": note: thinkers not checked: the map is needed (give --wad) (give --wad"))
        << run.out;
    EXPECT_EQ(lines[1], path + ": ok (DOOM 1.9)");
}

TEST(Check, TheDollOfMap20AndExitStatuses) {
    std::string map20 = Fixture("chocolate-map20.dsg");
    Outcome run = Script({"--check", Fixture("doom2-map01.dsg"), map20});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              Fixture("doom2-map01.dsg") +
                  ": note: walked without the map: the thinkers start at 26178 (the "
                  "world is 25846 bytes from 332), where the walk reaches the end marker\n" +
                  Fixture("doom2-map01.dsg") + ": ok (DOOM 1.9)\n" + map20 +
                  ": note: walked without the map: the thinkers start at 73548 (the "
                  "world is 73216 bytes from 332), where the walk reaches the end marker\n" +
                  map20 +
                  ":73552: note: 2 map objects name player 1 (at 73552, 80260): the "
                  "last, at 80260, is the body; the others are voodoo dolls\n" +
                  map20 + ": ok (DOOM 1.9)\n");

    TempDir dir;
    Outcome missing = Script({"--check", dir.File("none.dsg"), map20});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.out.starts_with(dir.File("none.dsg") + ":0: error: cannot open"))
        << missing.out;
    for (const std::vector<std::string>& usage : {std::vector<std::string>{"--check"},
                                                  {"--check=x", map20},
                                                  {"--check", "--print", map20},
                                                  {"--strict", "--print", map20},
                                                  {"--check", "--strict=1", map20},
                                                  {"--check", "--player", "1", map20}}) {
        Outcome wrong = Script(usage);
        EXPECT_EQ(wrong.status, 2) << usage.back();
        EXPECT_EQ(wrong.out, "");
    }
    Outcome json = Script({"--json", "--check", "--wad", "/usr/share/games/doom/freedoom2.wad",
                           Fixture("woof-map01.dsg")});
    if (fs::exists("/usr/share/games/doom/freedoom2.wad")) {
        EXPECT_EQ(json.status, 0);
        EXPECT_TRUE(json.out.starts_with(
            "{\"file\":\"" + Fixture("woof-map01.dsg") +
            "\",\"format\":\"Woof!\",\"checked\":\"header, records, world, thinkers, specials, "
            "end marker, trailer, bodies\",\"map\":\"MAP01\",\"wads\":[\"/usr/share/games/doom/"
            "freedoom2.wad\"],\"ok\":true,\"errors\":0,\"warnings\":0,\"problems\":[{\"offset\":"
            "null,\"severity\":\"note\",\"kind\":\"map\",\"message\":\"walked with the map MAP01 "
            "of /usr/share/games/doom/freedoom2.wad: "))
            << json.out;
    }
}

// --print and --json over several files.

TEST(ManyFiles, JsonIsOneCompactObjectPerFile) {
    const std::vector<std::string> names = {"chocolate-map20.dsg", "crispy-map01-cheats.dsg",
                                            "woof-map01.dsg", "dsda2-map01-cheats.dsg"};
    std::vector<std::string> arguments = {"--json"};
    for (const std::string& name : names) arguments.push_back(Fixture(name));
    Outcome run = Script(arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), names.size()) << run.out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        // The one-file object with its whitespace between tokens gone.
        Outcome one = Script({"--json", Fixture(names[i])});
        std::string compact;
        bool inString = false;
        for (std::size_t k = 0; k < one.out.size(); ++k) {
            char c = one.out[k];
            if (c == '"' && (k == 0 || one.out[k - 1] != '\\')) inString = !inString;
            if (inString || (c != ' ' && c != '\n')) compact += c;
        }
        EXPECT_EQ(lines[i], compact);
        EXPECT_NE(lines[i].find("\"health\":100"), std::string::npos);
    }
    EXPECT_NE(lines[1].find("\"description\":\"MAP01TALVIRON\""), std::string::npos) << lines[1];
}

TEST(ManyFiles, PrintEachAndGoOnPastAFileThatFails) {
    TempDir dir;
    Outcome run = Script(
        {"--print", Fixture("doom2-map01.dsg"), dir.File("none.dsg"), Fixture("woof-map01.dsg")});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("cannot open " + dir.File("none.dsg")), std::string::npos);
    std::size_t second = run.out.find("\nFile: " + Fixture("woof-map01.dsg") + "\n");
    EXPECT_TRUE(run.out.starts_with("File: " + Fixture("doom2-map01.dsg") + "\n")) << run.out;
    ASSERT_NE(second, std::string::npos) << run.out;
    EXPECT_EQ(run.out[second - 1], '\n');  // a blank line between two files
    EXPECT_NE(run.out.find("Ver: Woof 6.0.0 (Woof!)", second), std::string::npos);
}

// --list.

int OpenUnlessUnreadable(const char* path, int flags) {
    if (std::string_view(path).find("unreadable") != std::string_view::npos) {
        errno = EACCES;
        return -1;
    }
    return ::open(path, flags);
}

const FileOps UnreadableOps{OpenUnlessUnreadable, ::fstat, ::pread, nullptr, ::close};

// Changes the environment for one test and puts it back.
class Environment {
  public:
    Environment(const std::string& home, const fs::path& cwd) : cwd_(fs::current_path()) {
        if (const char* h = std::getenv("HOME")) home_ = h;
        if (const char* x = std::getenv("XDG_DATA_HOME")) xdg_ = x;
        ::setenv("HOME", home.c_str(), 1);
        ::unsetenv("XDG_DATA_HOME");
        fs::current_path(cwd);
    }
    ~Environment() {
        fs::current_path(cwd_);
        if (home_) ::setenv("HOME", home_->c_str(), 1);
        if (xdg_) ::setenv("XDG_DATA_HOME", xdg_->c_str(), 1);
    }

  private:
    fs::path cwd_;
    std::optional<std::string> home_, xdg_;
};

TEST(List, EveryEngineFolderNewestFirst) {
    TempDir home;
    struct Placed {
        const char* fixture;
        std::string at;  // under HOME, or "./" for the current folder
        int hoursOld;
    };
    const Placed placed[] = {
        {"chocolate-map20.dsg", ".local/share/chocolate-doom/savegames/freedoom2.wad/doomsav0.dsg",
         5},
        {"crispy-map01-cheats.dsg", ".local/share/crispy-doom/savegames/doom2.wad/doomsav3.dsg", 1},
        {"woof-map01.dsg", ".local/share/woof/woofsav0.dsg", 3},
        {"dsda21-map01-cheats.dsg", ".dsda-doom/dsda_doom_data/freedoom2/dsda-doom-savegame0.dsg",
         2},
        {"doom1-e1m1-coop.dsg", "here/doomsav7.dsg", 4},
    };
    auto now = fs::file_time_type::clock::now();
    for (const Placed& p : placed) {
        fs::path to = home.Path() / p.at;
        fs::create_directories(to.parent_path());
        fs::copy_file(Fixture(p.fixture), to);
        fs::last_write_time(to, now - std::chrono::hours(p.hoursOld));
    }
    // Skipped quietly: a file that is no save; named: one that cannot be read.
    WriteFile(home.Path() / ".local/share/woof/woof.cfg", Image(300, 'a'));
    WriteFile(home.Path() / ".local/share/woof/unreadable.dsg", Image(10, 0));
    Environment environment(home.Path().string(), home.Path() / "here");

    std::ostringstream out, err;
    int status = RunList(Request{.mode = Request::Mode::List}, out, err, UnreadableOps);
    EXPECT_EQ(status, 1);
    fs::path h = home.Path();
    std::string d = h.string() + "/";
    // When each was written, as the list shows it: local time to the minute.
    auto date = [&](const Placed& p) {
        auto modified = fs::last_write_time(h / p.at);
        std::time_t when = std::chrono::system_clock::to_time_t(
            std::chrono::time_point_cast<std::chrono::system_clock::duration>(
                std::chrono::file_clock::to_sys(modified)));
        std::tm local{};
        localtime_r(&when, &local);
        char text[32];
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
        return std::string(text);
    };
    EXPECT_EQ(out.str(),
              d + placed[1].at + "\n  " + date(placed[1]) +
                  ", Crispy Doom, MAP01, (2) Hurt me plenty, time 0:01\n"
                  "  \"MAP01TALVIRON\" freedoom2.wad\n"
                  "  player 1: health 100, armor 200, kills 0, items 0, secrets 0\n" +
                  d + placed[3].at + "\n  " + date(placed[3]) +
                  ", DSDA-Doom 0.25, MAP01, (2) Hurt me plenty, time 0:02\n"
                  "  \"MAP01TALVIRON\" freedoom2.wad freedoom2.gwa dsda-doom.wad dsda-doom.gwa\n"
                  "  player 1: health 100, armor 200, kills 0, items 0, secrets 0\n" +
                  d + placed[2].at + "\n  " + date(placed[2]) +
                  ", Woof!, MAP01, (2) Hurt me plenty, time 0:00\n"
                  "  \"MAP01 (FREEDOOM2)TALVIR\" freedoom2.wad\n"
                  "  player 1: health 100, armor 0, kills 0, items 0, secrets 0\n" +
                  "./doomsav7.dsg\n  " + date(placed[4]) +
                  ", DOOM 1.9, E1M1 or MAP01, (2) Hurt me plenty, time 0:00\n"
                  "  \"NET GAME\"\n"
                  "  player 1: health 100, armor 0, kills 0, items 0, secrets 0\n"
                  "  player 2: health 100, armor 0, kills 0, items 0, secrets 0\n" +
                  d + placed[0].at + "\n  " + date(placed[0]) +
                  ", DOOM 1.9, MAP20, (2) Hurt me plenty, time 0:00\n"
                  "  \"TALVIRON MAP20\"\n"
                  "  player 1: health 100, armor 0, kills 0, items 0, secrets 0\n");
    for (const std::string& line : Lines(out.str())) {
        if (line.starts_with("  ")) {
            EXPECT_LE(line.size(), 100u) << line;
        }
    }
    EXPECT_EQ(err.str(), "talviron: cannot open " + d +
                             ".local/share/woof/unreadable.dsg: Permission denied\n");
}

// The engines' own save folders, PrBoom+'s and Nugget Doom's among them;
// Woof! and Nugget Doom organise theirs in folders below.
TEST(List, TheEnginesFolders) {
    std::vector<std::pair<std::string, bool>> folders;
    for (const SaveFolder& folder : EngineSaveFolders("/h", "/d")) {
        folders.emplace_back(folder.path, folder.recursive);
    }
    for (const std::pair<std::string, bool>& wanted :
         std::vector<std::pair<std::string, bool>>{{"/d/woof", true},
                                                   {"/d/nugget-doom", true},
                                                   {"/h/.dsda-doom/dsda_doom_data", true},
                                                   {"/h/.prboom-plus", false},
                                                   {".", false}}) {
        EXPECT_NE(std::find(folders.begin(), folders.end(), wanted), folders.end()) << wanted.first;
    }
}

TEST(List, FoldersGivenAndOneThatIsNot) {
    TempDir dir;
    fs::copy_file(Fixture("dsda2-map01-cheats.dsg"), dir.Path() / "a.dsg");
    WriteFile(dir.Path() / "notes.txt", Image(5, 'n'));
    // A save named as a file is listed too, once however it is named.
    fs::copy_file(Fixture("chocolate-coop-dead.dsg"), dir.Path() / "coop.dsg");
    fs::create_directory(dir.Path() / "sub");
    fs::copy_file(Fixture("woof-map01.dsg"), dir.Path() / "sub" / "w.dsg");
    // A link to a save beside it, and a folder given by a link to it.
    fs::create_symlink(dir.Path() / "coop.dsg", dir.Path() / "link.dsg");
    fs::create_directory_symlink(dir.Path() / "sub", dir.Path() / "alias");
    Outcome run = Script({"--list", dir.Path().string(), dir.File("nowhere"), dir.File("sub/w.dsg"),
                          dir.File("a.dsg"), dir.File("alias")});
    EXPECT_EQ(run.status, 1);
    std::vector<std::string> names;
    for (const std::string& line : Lines(run.out)) {
        if (!line.starts_with("  ")) names.push_back(line);
    }
    std::sort(names.begin(), names.end());
    // Of the names of one file, the first in order is listed.
    EXPECT_EQ(names, (std::vector<std::string>{dir.File("a.dsg"), dir.File("alias/w.dsg"),
                                               dir.File("coop.dsg")}))
        << run.out;
    EXPECT_NE(run.out.find("\n  player 2: health 0, armor 0, dead, kills 0"), std::string::npos)
        << run.out;
    EXPECT_EQ(run.err,
              "talviron: cannot read " + dir.File("nowhere") + ": neither a save nor a folder\n");
}

}  // namespace
}  // namespace talviron
