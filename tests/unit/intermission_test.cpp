// What the intermission shows: the level time of every format, a player's
// counts, and the map's totals at the save's skill as the game counts them.

#include "session/intermission.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string_view>

#include "control/scripting.hpp"
#include "editing/command_prompt.hpp"
#include "session/status_rows.hpp"
#include "support/temp_dir.hpp"
#include "savegame/map_totals.hpp"
#include "screen/memory_console.hpp"
#include "screen/status_screen.hpp"
#include "session/session.hpp"

namespace talviron {
namespace {

namespace fs = std::filesystem;

std::string Fixture(const std::string& name) {
    return std::string(TALVIRON_FIXTURES) + "/" + name;
}

std::string Json(const std::string& path) {
    std::ostringstream out, err;
    EXPECT_EQ(RunScripting({"--json", path}, out, err, PosixFileOps()), 0) << err.str();
    return out.str();
}

TEST(Intermission, TimeAsTheIntermissionWritesIt) {
    EXPECT_EQ(TimeText(0), "0:00");
    EXPECT_EQ(TimeText(34), "0:00");
    EXPECT_EQ(TimeText(35 * 151), "2:31");
    EXPECT_EQ(TimeText(35 * 3723 + 20), "1:02:03");
}

// The level times the fixtures' notes give (tests/fixtures/README.md, read
// by an independent walker), one per way a format keeps it: the vanilla
// header's three bytes high first, Woof!'s after its options of either
// complevel, DSDA-Doom's after its options.
TEST(Intermission, LevelTimeOfEveryFormat) {
    const std::pair<const char*, const char*> cases[] = {
        {"chocolate-map07-lift.dsg", "\"level-time\": 194,"},
        {"woof-map01.dsg", "\"level-time\": 22,"},
        {"woof109-map01-cheats.dsg", "\"level-time\": 100,"},
        {"dsda21-map01.dsg", "\"level-time\": 19,"},
        {"dsda2-map01-cheats.dsg", "\"level-time\": 97,"},
    };
    for (const auto& [fixture, shown] : cases) {
        std::string json = Json(Fixture(fixture));
        EXPECT_NE(json.find(shown), std::string::npos) << fixture << "\n" << json;
    }
    SaveFile file(Fixture("chocolate-map07-lift.dsg"), PosixFileOps(), OpenMode::ReadOnly);
    Session session{.save = Savegame{.file = file}, .fileName = "lift.dsg"};
    StartSession(session);
    MemoryConsole console;
    DrawStatusScreen(console, session);
    EXPECT_EQ(console.TextAt(49, 15, 10), "Time: 0:05");
    // The player's counts always, without the map's totals where no WAD tells.
    EXPECT_EQ(console.TextAt(48, 16, 9), "Kills: 0 ");
    EXPECT_EQ(console.TextAt(46, 18, 11), "Secrets: 1 ");
}

MapData Things(std::vector<MapThing> things, std::vector<std::uint16_t> specials = {}) {
    MapData map;
    map.things = std::move(things);
    map.sectorSpecials = std::move(specials);
    return map;
}

// P_SpawnMapThing's rules: the skill's bit (easy for 0 and 1, normal for 2,
// hard for 3 and 4), multi-player things only in a netgame; a kill is a
// monster other than the lost soul; an item one of the pickups the game
// counts; a secret a sector of special 9 (and, in the Boom family, any
// with bit 128).
TEST(Intermission, TotalsCountAsTheGameSpawns) {
    const MapData map = Things(
        {
            {0, 0, 0, 3004, 1},        // zombieman, easy only
            {0, 0, 0, 3001, 2},        // imp, normal only
            {0, 0, 0, 3005, 4},        // cacodemon, hard only
            {0, 0, 0, 9, 7 | 16},      // shotgun guy, every skill, multi-player only
            {0, 0, 0, 3006, 7},        // lost soul: no kill
            {0, 0, 0, 2014, 7},        // health bonus: an item
            {0, 0, 0, 2025, 7},        // radiation suit: no item
            {0, 0, 0, 2011, 7},        // stimpack: no item
            {0, 0, 0, 16, 7 | 128},    // a cyberdemon flagged friendly (MBF)
            {0, 0, 0, 3002, 7 | 256},  // demon: the reserved bit, upper flags cleared
            {0, 0, 0, 1, 7},           // player 1's start
        },
        {0, 9, 9, 137, 128, 1});
    struct Case {
        TotalsRules rules;
        int kills, items, secrets;
    };
    const Case cases[] = {
        {{.skill = 0}, 3, 1, 2},
        {{.skill = 1}, 3, 1, 2},
        {{.skill = 2}, 3, 1, 2},
        {{.skill = 3}, 3, 1, 2},
        {{.skill = 4, .netgame = true}, 4, 1, 2},
        // Friends are no kills, bit 128 makes secrets.
        {{.skill = 2, .boom = true}, 2, 1, 4},
    };
    for (const Case& c : cases) {
        LevelTotals totals = CountTotals(map, c.rules);
        SCOPED_TRACE(::testing::Message() << "skill " << c.rules.skill << " net " << c.rules.netgame
                                          << " boom " << c.rules.boom);
        EXPECT_EQ(totals.kills, c.kills);
        EXPECT_EQ(totals.items, c.items);
        EXPECT_EQ(totals.secrets, c.secrets);
    }
}

// Where the save names its WAD and the WAD is here, the totals of its map
// at its skill: on the screen, in --print and in --json.
TEST(Intermission, TotalsWhereTheMapIsAtHand) {
    const char* wad = "/usr/share/games/doom/freedoom1.wad";
    if (!fs::exists(wad)) {
        const char* ci = std::getenv("CI");
        if (ci != nullptr && std::string_view(ci) == "true") FAIL() << wad << " missing in CI";
        GTEST_SKIP() << wad << " is not installed";
    }
    const std::string path = Fixture("crispy-coop-dead.dsg");
    SaveFile file(path, PosixFileOps(), OpenMode::ReadOnly);
    Session session{.save = Savegame{.file = file}, .fileName = path};
    StartSession(session);
    auto totals = TotalsAtHand(session);
    ASSERT_TRUE(totals);
    EXPECT_GT(totals->kills, 0);
    EXPECT_GT(totals->items, 0);
    MemoryConsole console;
    DrawStatusScreen(console, session);
    const std::string kills = "Kills: 0 / " + std::to_string(totals->kills);
    EXPECT_EQ(console.TextAt(48, 16, static_cast<int>(kills.size())), kills);
    std::ostringstream out, err;
    ASSERT_EQ(RunScripting({"--print", "--player", "2", path}, out, err, PosixFileOps()), 0);
    EXPECT_NE(out.str().find("\nKills: 0 / " + std::to_string(totals->kills) + "\nItems: 0 / " +
                             std::to_string(totals->items) + "\nSecrets: 0 / " +
                             std::to_string(totals->secrets) + "\n"),
              std::string::npos)
        << out.str();
    EXPECT_NE(Json(path).find("\"totals\": {\"kills\": " + std::to_string(totals->kills)),
              std::string::npos);
}

}  // namespace
}  // namespace talviron

namespace talviron {
namespace {

// The dead co-op player on the screen, and what row 46 says when their
// health is edited: the game keeps them dead whatever it is.
TEST(DeadPlayer, ShownAsDeadAndTheEditSaysWhatTheGameDoes) {
    support::TempDir dir;
    const std::string path = dir.File("coop.dsg");
    fs::copy_file(Fixture("chocolate-coop-dead.dsg"), path);
    SaveFile file(path);
    Session session{.save = Savegame{.file = file}, .fileName = path};
    StartSession(session);
    MemoryConsole console;
    console.Type("P");
    DrawStatusScreen(console, session);
    CommandPrompt(console, session);
    DrawStatusScreen(console, session);
    EXPECT_EQ(console.TextAt(ValueColumn, 4, 17), "0 (body -4, dead)");
    console.Type("C 150\n{Esc}");
    CommandPrompt(console, session);
    // The screen the edit redrew, with its notice.
    EXPECT_EQ(console.TextAt(ValueColumn, 4, 12), "150 (dead)  ");
    std::string notice = console.RowText(NoticeRow);
    EXPECT_TRUE(notice.starts_with("Player 2 is dead, and stays dead whatever the health: \"use\" "))
        << notice;
}

}  // namespace
}  // namespace talviron
