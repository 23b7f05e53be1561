// The map as the game names it, on real saves: MAP07 for DOOM II, E1M7 for
// DOOM, from whatever around the save tells the game; both names where
// nothing does. And the rescue refusing a WAD that lacks the save's map or
// whose map of that name is another.

#include "savegame/map_names.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string_view>

#include "control/command_line.hpp"
#include "control/program.hpp"
#include "control/scripting.hpp"
#include "editing/command_prompt.hpp"
#include "savegame/map_fit.hpp"
#include "savegame/thinker_walk.hpp"
#include "savegame/wad_search.hpp"
#include "screen/memory_console.hpp"
#include "screen/status_screen.hpp"
#include "session/session.hpp"
#include "support/bytes.hpp"
#include "support/temp_dir.hpp"

namespace talviron {
namespace {

namespace fs = std::filesystem;

const char* const Freedoom1 = "/usr/share/games/doom/freedoom1.wad";
const char* const Freedoom2 = "/usr/share/games/doom/freedoom2.wad";

std::string Fixture(const std::string& name) {
    return std::string(TALVIRON_FIXTURES) + "/" + name;
}

bool WadsThere() {
    const char* ci = std::getenv("CI");
    bool there = fs::exists(Freedoom1) && fs::exists(Freedoom2);
    if (!there && ci != nullptr && std::string_view(ci) == "true") {
        ADD_FAILURE() << "the freedoom WADs are missing in CI";
    }
    return there;
}

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

Outcome Script(const std::vector<std::string>& arguments) {
    std::ostringstream out, err;
    int status = RunScripting(arguments, out, err, PosixFileOps());
    return {status, out.str(), err.str()};
}

// The fixture copied into dir, below folder when one is given.
std::string Placed(const support::TempDir& dir, const std::string& fixture,
                   const std::string& folder = "") {
    fs::path at = dir.File(folder.empty() ? fixture : folder + "/" + fixture);
    fs::create_directories(at.parent_path());
    fs::copy_file(Fixture(fixture), at);
    return at.string();
}

struct NameCase {
    const char* fixture;
    const char* folder;  // the folder it lies in, or ""
    std::vector<std::string> wads;
    const char* map;
    const char* episode;
};

TEST(MapNames, AsTheGameNamesThemOnTheScreenAndInPrintAndJson) {
    const NameCase cases[] = {
        // The WAD list (Woof!, DSDA-Doom), Crispy Doom's trailer.
        {"woof-map01.dsg", "", {}, "MAP01", "1"},
        {"dsda21-map07-thinkers-b.dsg", "", {}, "MAP07", "1"},
        {"crispy-map01.dsg", "", {}, "MAP01", "1"},
        // A map number above 9 is DOOM II's.
        {"chocolate-map20.dsg", "", {}, "MAP20", "1"},
        // Nothing tells: both names, and the episode's number.
        {"chocolate-map07-lift.dsg", "", {}, "E1M7 or MAP07", "1"},
        {"doom1-e1m1.dsg", "", {}, "E1M1 or MAP01", "1"},
        // The folder Chocolate and Crispy keep saves in.
        {"chocolate-map07-lift.dsg", "savegames/freedoom2.wad", {}, "MAP07", "1"},
        {"doom1-e1m1.dsg", "savegames/freedoom1.wad", {}, "E1M1", "Knee-Deep In The Dead"},
        // The WAD given, by its name or by the map's lump in it.
        {"doom1-e1m1.dsg", "", {"freedoom1.wad"}, "E1M1", "Knee-Deep In The Dead"},
        {"chocolate-map07-lift.dsg", "", {"COPY2"}, "MAP07", "1"},
        {"doom1-e1m1.dsg", "", {"COPY1"}, "E1M1", "Knee-Deep In The Dead"},
    };
    if (!WadsThere()) GTEST_SKIP() << "the freedoom WADs are not installed";
    for (const NameCase& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " in '" + c.folder + "'");
        support::TempDir dir;
        std::string path = Placed(dir, c.fixture, c.folder);
        // A WAD under a name no table knows: only its lumps tell.
        std::vector<std::string> wads;
        for (const std::string& wad : c.wads) {
            if (wad == "COPY1" || wad == "COPY2") {
                wads.push_back(dir.File("maps.wad"));
                fs::copy_file(wad == "COPY1" ? Freedoom1 : Freedoom2, wads.back());
            } else {
                wads.push_back(wad);
            }
        }
        SaveFile file(path, PosixFileOps(), OpenMode::ReadOnly);
        Session session{.save = Savegame{.file = file}, .fileName = path};
        session.wads = wads;
        StartSession(session);
        MemoryConsole console;
        DrawStatusScreen(console, session);
        EXPECT_EQ(console.TextAt(55, 4, 25), (c.map + std::string(25, ' ')).substr(0, 25));
        EXPECT_EQ(console.TextAt(55, 5, 25), (c.episode + std::string(25, ' ')).substr(0, 25));

        std::vector<std::string> print = {"--print"};
        for (const std::string& wad : wads) print.insert(print.end(), {"--wad", wad});
        print.push_back(path);
        Outcome printed = Script(print);
        EXPECT_EQ(printed.status, 0) << printed.err;
        EXPECT_NE(
            printed.out.find(std::string("\nMap: ") + c.map + "\nEpisode: " + c.episode + "\n"),
            std::string::npos)
            << printed.out;
        print[0] = "--json";
        Outcome json = Script(print);
        EXPECT_NE(json.out.find(std::string("\"map-name\": \"") + c.map + "\""), std::string::npos)
            << json.out;
    }
}

// freedoom1.wad on a DOOM II save: refused, naming the map it lacks; on a
// save whose game nothing tells, its E1M7 is another map than the save's;
// nothing is written either way. The right WAD is named when used.
TEST(MapNames, TheRescueRefusesAWadWithoutTheSavesMap) {
    if (!WadsThere()) GTEST_SKIP() << "the freedoom WADs are not installed";
    support::TempDir dir;
    std::string known = Placed(dir, "chocolate-map07-lift.dsg", "savegames/freedoom2.wad");
    std::string unknown = Placed(dir, "chocolate-map07-lift.dsg");
    const support::Image original = support::ReadFile(Fixture("chocolate-map07-lift.dsg"));
    struct Case {
        std::string path;
        const char* error;
    };
    for (const Case& c : {Case{known, "--set position=start: freedoom1.wad has no MAP07\n"},
                          Case{unknown,
                               "--set position=start: E1M7 of freedoom1.wad is not the "
                               "save's map: its 696 sectors"}}) {
        Outcome run = Script({"--wad", "freedoom1.wad", "--set", "position=start", c.path});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(support::ReadFile(c.path), original);
    }
    // Found where the save's own WADs are, by its bare name.
    Outcome right = Script({"--wad", "freedoom2.wad", "--set", "position=start", unknown});
    EXPECT_EQ(right.status, 0) << right.err;
    EXPECT_NE(right.out.find(": the start of MAP07 in freedoom2.wad (--wad)\n"), std::string::npos)
        << right.out;
    Outcome folder = Script({"--set", "position=start", known});
    EXPECT_NE(
        folder.out.find(": the start of MAP07 in freedoom2.wad (the folder is named after it)\n"),
        std::string::npos)
        << folder.out;
}

// A WAD given that cannot be opened or is not a WAD is the user's error in
// --print, --json and the full screen: said, naming it, with status 1 and
// nothing else shown. One that is a WAD but lacks the save's map is said on
// standard error, in --json's "wad-not-used" and on row 46, and the rest
// goes on.
TEST(MapNames, AWadGivenThatCannotBeUsedIsSaid) {
    if (!WadsThere()) GTEST_SKIP() << "the freedoom WADs are not installed";
    support::TempDir dir;
    const std::string path = Placed(dir, "chocolate-map07-lift.dsg");
    const std::string notWad = dir.File("not.wad");
    support::WriteFile(notWad, support::Image(100, 7));
    const std::string folder = dir.File("folder.wad");
    fs::create_directory(folder);
    // A WAD of one lump, no map in it.
    const std::string mapless = dir.File("mapless.wad");
    support::Image wad(32, 0);
    std::copy_n("IWAD", 4, wad.begin());
    support::PutLE(wad, 4, 4, 1);
    support::PutLE(wad, 8, 4, 16);
    support::PutLE(wad, 16, 4, 12);
    support::PutLE(wad, 20, 4, 4);
    std::copy_n("PLAYPAL", 7, wad.begin() + 24);
    support::WriteFile(mapless, wad);
    struct Case {
        std::vector<std::string> wads;
        int status;
        std::string said;  // how standard error's line begins after "talviron: "; "": nothing
    };
    const std::string notUsed = path + ": the WAD given was not used: ";
    const Case cases[] = {
        {{dir.File("none.wad")}, 1, "cannot open " + dir.File("none.wad") + ": "},
        {{"talviron-no-such.wad"}, 1, "--wad talviron-no-such.wad is not found (looked in "},
        {{notWad}, 1, notWad + ": not a WAD file"},
        {{folder}, 1, "cannot open " + folder + ": not a regular file"},
        {{Freedoom2, notWad}, 1, notWad + ": not a WAD file"},
        {{mapless}, 0, notUsed + "mapless.wad has no "},
        // Nothing tells which game the save is of: freedoom1.wad's E1M7 is tried.
        {{Freedoom1}, 0, notUsed + "E1M7 of freedoom1.wad is not the save's map: its 696 sectors"},
        {{Freedoom2}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wads.back());
        std::vector<std::string> arguments;
        for (const std::string& w : c.wads) arguments.insert(arguments.end(), {"--wad", w});
        arguments.push_back(path);
        for (const char* mode : {"--print", "--json"}) {
            SCOPED_TRACE(mode);
            std::vector<std::string> run = arguments;
            run.insert(run.begin(), mode);
            Outcome script = Script(run);
            EXPECT_EQ(script.status, c.status) << script.err;
            EXPECT_EQ(script.out.empty(), c.status != 0) << script.out;
            if (c.said.empty()) {
                EXPECT_EQ(script.err, "");
            } else {
                EXPECT_TRUE(script.err.starts_with("talviron: " + c.said)) << script.err;
                EXPECT_EQ(std::count(script.err.begin(), script.err.end(), '\n'), 1);
            }
            if (std::string(mode) == "--json" && c.status == 0) {
                const std::string why =
                    c.said.empty() ? "null" : "\"" + c.said.substr(notUsed.size());
                EXPECT_NE(script.out.find("\n  \"wad-not-used\": " + why), std::string::npos)
                    << script.out;
            }
        }
        // The full screen: refused before it starts, or said on row 46.
        if (c.status != 0) {
            MemoryConsole console;
            console.Type("Q");
            ProgramOptions options;
            options.bannerMs = 0;
            testing::internal::CaptureStderr();
            int status = RunProgram(arguments, console, options);
            std::string err = testing::internal::GetCapturedStderr();
            EXPECT_EQ(status, c.status);
            EXPECT_TRUE(err.starts_with("talviron: " + c.said)) << err;
            EXPECT_TRUE(console.ModeChanges().empty());
            continue;
        }
        SaveFile file(path);
        Session session{.save = Savegame{.file = file}, .fileName = path};
        session.wads = c.wads;
        MemoryConsole console;
        DrawStatusScreen(console, session);
        auto trimmed = [&](int row) {
            std::string text = console.RowText(row);
            return text.erase(text.find_last_not_of(' ') + 1);
        };
        std::string rows = trimmed(NoticeRow) + " " + trimmed(NoticeRow + 1);
        if (c.said.empty()) {
            EXPECT_EQ(rows, " ");
        } else {
            std::string said = "The WAD given was not used: " + c.said.substr(notUsed.size());
            EXPECT_TRUE(rows.starts_with(said)) << rows;
        }
    }
    EXPECT_EQ(support::ReadFile(path), support::ReadFile(Fixture("chocolate-map07-lift.dsg")));
}

// The full screen started with a WAD that gives no map says so on row 46
// from the first screen; with the right WAD it says nothing.
TEST(MapNames, TheFullScreenSaysAWadGivenThatGivesNoMap) {
    if (!WadsThere()) GTEST_SKIP() << "the freedoom WADs are not installed";
    support::TempDir dir;
    const std::string path = Placed(dir, "chocolate-map07-lift.dsg", "savegames/freedoom2.wad");
    struct Case {
        std::string wad;
        std::string row;
    };
    const Case cases[] = {
        {Freedoom1, "The WAD given was not used: freedoom1.wad has no MAP07."},
        {Freedoom2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wad);
        SaveFile file(path);
        Session session{.save = Savegame{.file = file}, .fileName = path};
        session.wads = {c.wad};
        // The first redraw starts the session, as the main loop's does.
        MemoryConsole console;
        DrawStatusScreen(console, session);
        std::string row = console.RowText(NoticeRow);
        EXPECT_EQ(row.substr(0, c.row.size() + 1), c.row + " ") << row;
    }
}

// R in the full screen with --wad: refused on row 46, wrapped onto row 47
// rather than cut, the point first.
TEST(MapNames, RescuePromptNamesTheWadAndTheMap) {
    if (!WadsThere()) GTEST_SKIP() << "the freedoom WADs are not installed";
    support::TempDir dir;
    std::string path = Placed(dir, "chocolate-map07-lift.dsg");
    SaveFile file(path);
    Session session{.save = Savegame{.file = file}, .fileName = path};
    session.wads = {"freedoom1.wad"};
    StartSession(session);
    MemoryConsole console;
    console.Type("RY");
    CommandPrompt(console, session);
    DrawStatusScreen(console, session);
    auto trimmed = [&](int row) {
        std::string text = console.RowText(row);
        return text.erase(text.find_last_not_of(' ') + 1);
    };
    ASSERT_NE(trimmed(NoticeRow + 1), "") << "the message goes on onto row 47";
    std::string rows = trimmed(NoticeRow) + " " + trimmed(NoticeRow + 1);
    EXPECT_TRUE(
        rows.starts_with("Not moved: E1M7 of freedoom1.wad is not the save's map: its "
                         "696 sectors, 4269 lines and 6136 sides make 96718 bytes; the "
                         "save's has "))
        << rows;
    EXPECT_EQ(support::ReadFile(path), support::ReadFile(Fixture("chocolate-map07-lift.dsg")));
}

// --wad goes with the full screen too; a WAD missing says where it was
// named: by the save, or by its folder.
TEST(MapNames, WadsForTheFullScreenAndWhereAMissingOneWasNamed) {
    Request request = ParseRequest({"--wad", "freedoom2.wad", "--wad", "x/my.wad", "save.dsg"});
    EXPECT_EQ(request.mode, Request::Mode::FullScreen);
    EXPECT_EQ(request.fileName, "save.dsg");
    EXPECT_EQ(request.wads, (std::vector<std::string>{"freedoom2.wad", "x/my.wad"}));

    support::TempDir dir;
    std::string path = Placed(dir, "chocolate-map07-lift.dsg", "savegames/nosuch.wad");
    SaveFile file(path, PosixFileOps(), OpenMode::ReadOnly);
    Savegame save{.file = file};
    DetectLayout(save);
    Result<WadChoice> choice = ChooseWads(save, path, {});
    ASSERT_FALSE(choice);
    EXPECT_TRUE(choice.Reason().starts_with(
        "nosuch.wad is not found (the folder is named after it): give --wad FILE"))
        << choice.Reason();
    Result<WadChoice> given = ChooseWads(save, path, {"nosuch.wad"});
    ASSERT_FALSE(given);
    EXPECT_TRUE(given.Reason().starts_with("--wad nosuch.wad is not found (looked in"))
        << given.Reason();
}

// A respawned player's body comes after the specials made at the map's
// start (in a port that lists them with the map objects): a search from
// the body finds the thinkers start there, but the map's world ends where
// they truly start, and the walk from there is whole, so the map fits. Made
// from a real save by moving the body after the last special.
TEST(MapNames, TheMapFitsWhereItsWorldEndsThoughTheBodyFollowsTheSpecials) {
    if (!WadsThere()) GTEST_SKIP() << "the freedoom WADs are not installed";
    support::TempDir dir;
    std::string path = Placed(dir, "dsda029-map07-rising.dsg");
    {
        support::Image image = support::ReadFile(path);
        SaveFile file(path, PosixFileOps(), OpenMode::ReadOnly);
        Savegame save{.file = file};
        DetectLayout(save);
        ASSERT_NE(save.layout->thinkers, nullptr);
        ASSERT_FALSE(save.layout->body->padded);
        SaveBytes bytes(file, static_cast<std::int64_t>(image.size()));
        ThinkerWalk walk = WalkThinkers(bytes, RecordsEnd(save), bytes.Size(), *save.layout->body,
                                        *save.layout->thinkers);
        ASSERT_FALSE(walk.broken) << walk.broken->message;
        ASSERT_GT(walk.specials, 0);
        auto body = std::find_if(walk.mobjs.begin(), walk.mobjs.end(), [&](std::int64_t m) {
            return MobjPlayer(bytes, m, *save.layout->body) == 1;
        });
        ASSERT_NE(body, walk.mobjs.end());
        // Its class byte and record, put right before the list's end.
        const auto from = static_cast<std::ptrdiff_t>(*body - 1);
        const std::ptrdiff_t length = save.layout->thinkers->mobjSize + 1;
        const auto listEnd = static_cast<std::ptrdiff_t>(*walk.listEnd);
        support::Image moved(image.begin() + from, image.begin() + from + length);
        image.insert(image.begin() + listEnd, moved.begin(), moved.end());
        image.erase(image.begin() + from, image.begin() + from + length);
        support::WriteFile(path, image);
    }
    SaveFile file(path, PosixFileOps(), OpenMode::ReadOnly);
    Savegame save{.file = file};
    DetectLayout(save);
    Result<SaveMap> fits = LoadSaveMap(save, {Freedoom2}, Game::Doom2);
    EXPECT_TRUE(fits) << fits.Reason();
    // The search alone takes the body for the first thinker.
    const auto sought = SavedWorldBytes(save);
    ASSERT_TRUE(sought);
    WadSet wads;
    ASSERT_TRUE(wads.Add(*OpenWadFile(Freedoom2)));
    Result<MapData> map07 = LoadMap(wads, "MAP07");
    ASSERT_TRUE(map07);
    EXPECT_GT(*sought,
              WorldRecordBytes(*save.layout->body, static_cast<std::int64_t>(map07->floors.size()),
                               static_cast<std::int64_t>(map07->lines),
                               static_cast<std::int64_t>(map07->linedSides)) +
                  save.layout->body->afterWorld + 3);
    // Another map is still not the save's.
    Result<MapData> map01 = LoadMap(wads, "MAP01");
    ASSERT_TRUE(map01);
    Result<void> fits01 = MapFits(save, *map01);
    ASSERT_FALSE(fits01);
    EXPECT_TRUE(fits01.Reason().starts_with("its ")) << fits01.Reason();
}

}  // namespace
}  // namespace talviron
