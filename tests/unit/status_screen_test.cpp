// The status screen drawn from fixture saves, read back off the in-memory
// console.

#include "screen/status_screen.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "control/main_loop.hpp"
#include "control/startup.hpp"
#include "screen/memory_console.hpp"
#include "session/status_rows.hpp"
#include "support/fault_context.hpp"
#include "test_support.hpp"

namespace talviron {
namespace {

using support::TempDir;
using unit::Bytes;
using unit::MakeSave;
using unit::SaveSize;

// text followed by blanks to width cells.
std::string Padded(const std::string& text, std::size_t width) {
    return text + std::string(width - text.size(), ' ');
}

// A save drawn on a fresh console. The name shown is fixed so that the screen
// does not depend on the temp dir; an unreadable save is opened under that
// name too, so that its notice does not either.
struct Drawn {
    TempDir dir;
    std::optional<support::FaultContext> fault;
    SaveFile file;
    MemoryConsole console;
    Session session;

    explicit Drawn(const std::vector<Bytes>& set, bool unreadable = false)
        : file(Save(dir, fault, set, unreadable),
               unreadable ? support::FaultContext::Ops() : PosixFileOps()),
          session{.save = Savegame{.file = file}, .fileName = "doomsav0.dsg"} {
        // As the program does: a redraw re-detects a session never started.
        StartSession(session);
    }

    static std::string Save(const TempDir& dir, std::optional<support::FaultContext>& fault,
                            const std::vector<Bytes>& set, bool unreadable) {
        std::string path = MakeSave(dir, "doomsav0.dsg", SaveSize, set);
        if (!unreadable) return path;
        fault.emplace();
        fault->openInstead = path;
        fault->failReads = true;
        return "doomsav0.dsg";
    }

    Drawn& Draw() {
        DrawStatusScreen(console, session);
        return *this;
    }
    std::string At(int column, int row, std::size_t count) const {
        return console.TextAt(column, row, static_cast<int>(count));
    }
};

// The first player's record of a typical single-player save.
const std::vector<Bytes> TypicalSave = {
    {0, {'E', '1', 'M', '1', ' ', 'r', 'u', 'n', 0}},
    {24, {'v', 'e', 'r', 's', 'i', 'o', 'n', ' ', '1', '2', 0}},
    {40, {2, 1, 5, 1}},         // skill, episode, map, player 1 present
    {82, {199}},                // health
    {86, {200}},                // armour
    {90, {2}},                  // armour type
    {98, {1}},                  // berserk
    {106, {0x00, 0x01}},        // radiation suit: 256 tics left, though its first byte is 0
    {110, {1}},                 // computer map
    {114, {0x10}},              // light amp
    {118, {1}},                 // blue card
    {126, {1}},                 // red card
    {134, {2}},                 // yellow skull
    {174, {1}},                 // pistol
    {178, {1}},                 // shotgun
    {186, {1}},                 // rocket launcher
    {198, {1}},                 // chainsaw
    {202, {0x2C, 0x01}},        // bullets 300
    {206, {50}},                // shells
    {210, {0xFF, 0xFF, 0xFF}},  // rockets
    {218, {0x90, 0x01}},        // bullets maximum, not shown
    {242, {5}},                 // no clipping and slow motion
};

// ---- golden screens ------------------------------------------------------

// One line per row; a zero glyph is written '~' (the fixtures hold no '~'),
// blanks at the end of a row are dropped.
std::string ScreenText(const MemoryConsole& console) {
    std::string text;
    for (int row = 0; row < ScreenRows; ++row) {
        std::string line = console.RowText(row);
        for (char& ch : line) {
            if (ch == '\0') ch = '~';
        }
        line.erase(line.find_last_not_of(' ') + 1);
        text += line + '\n';
    }
    return text;
}

struct GoldenCase {
    const char* name;  // tests/unit/golden/<name>.txt
    std::vector<Bytes> save;
    const char* keys;  // at the command prompt, ending with Q
    bool unreadable;
};

void PrintTo(const GoldenCase& c, std::ostream* out) {
    *out << c.name;
}

class GoldenScreen : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenScreen, MatchesTheStoredScreen) {
    const GoldenCase& c = GetParam();
    Drawn d(c.save, c.unreadable);
    StartSession(d.session);
    d.console.Type(c.keys);
    RunMainLoop(d.console, d.session);
    std::string actual = ScreenText(d.console);

    std::string path = std::string(TALVIRON_GOLDEN_DIR) + "/" + c.name + ".txt";
    if (std::getenv("TALVIRON_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(path, std::ios::binary) << actual;
        FAIL() << "rewrote " << path << "; check it by eye, then run again without "
               << "TALVIRON_UPDATE_GOLDEN";
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "missing " << path << " (TALVIRON_UPDATE_GOLDEN=1 writes it)";
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(actual, expected.str()) << "screen differs from " << path;
}

INSTANTIATE_TEST_SUITE_P(Saves, GoldenScreen,
                         ::testing::Values(GoldenCase{"typical_e1m5", TypicalSave, "q", false},
                                           // Player 2 of 4 shown, episode 4 of the classic layout
                                           // and skill 9 shown as numbers, cheat bits above 4 only.
                                           GoldenCase{"player2_of_4_episode4_skill9",
                                                      {{0, {'c', 'o', 'o', 'p', 0}},
                                                       {24, {'v', '1', '9', 0}},
                                                       {40, {9, 4, 2, 1, 1, 1, 1}},
                                                       {82, {100}},
                                                       {358, {0x4D}},    // player 2's health
                                                       {358 + 92, {1}},  // player 2's pistol
                                                       {242 + 276,
                                                        {0xF8, 0xFF, 0xFF}}},  // player 2's cheats
                                                      "Pq",
                                                      false},
                                           GoldenCase{"all_zero", {}, "q", false},
                                           GoldenCase{"read_failure", TypicalSave, "q", true}),
                         [](const auto& tp) { return std::string(tp.param.name); });

// ---- fixed texts and colours ----------------------------------------------

TEST(StatusScreen, FixedTextsAndTheirColours) {
    struct Case {
        int column, row;
        std::string text;
        Colour colour;
    };
    const Case cases[] = {
        {0, 0, "TALVIRON v1.2d-Quarnwell", LightGrey},
        {49, 0, "File:", Green},
        {50, 1, "Ver:", Green},
        {44, 2, "Game Desc:", Green},
        {50, 4, "Map:", Green},
        {46, 5, "Episode:", Green},
        {48, 6, "Skill:", Green},
        {47, 8, "Player:", Green},
        {57, 8, "of", Green},
        {0, 3, "Personal:", DarkGrey},
        {0, 7, "Weapons:", DarkGrey},
        {0, 16, "Ammo:", DarkGrey},
        {0, 22, "Keys:", DarkGrey},
        {0, 30, "Goodies:", DarkGrey},
        {0, 38, "Debug:", DarkGrey},
        {0, 43, "Other:", DarkGrey},
        {2, 4, "  Health          : ", Blue},
        {2, 5, "  Armor           : ", Blue},
        {2, 8, "  Pistol          : ", Cyan},
        {2, 10, "  Machine Gun     : ", Cyan},
        {2, 17, "  Bullets         : ", Red},
        {2, 20, "  Cells           : ", Red},
        {2, 23, "  Blue Card Key   : ", Magenta},
        {2, 27, "  Yellow Skull Key: ", Magenta},
        {2, 31, "  Computer Map    : ", Brown},
        {2, 36, "  Berzerk Mode    : ", Brown},
        {2, 39, "  No Clipping     : ", LightGrey},
        {2, 41, "  Slow Motion     : ", LightGrey},
        {2, 44, "  Skill           : ", Green},
        // Header values.
        {55, 0, "doomsav0.dsg", LightGreen},
        // The version up to its zero byte, and the format beside it.
        {55, 1, "version 12 (unknown)", LightGreen},
        {55, 2, std::string("E1M1 run\0", 9), LightGreen},
        // A save of no known format may be of either game: both names,
        // and the episode's number.
        {55, 4, "E1M5 or MAP05", LightGreen},
        {55, 5, "1", LightGreen},
        {55, 6, "(2) Hurt me plenty", LightGreen},
        {55, 8, "1", LightGreen},
        {60, 8, "1", LightGreen},
    };
    Drawn d(TypicalSave);
    d.Draw();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "(" << c.column << "," << c.row << ") " << c.text);
        EXPECT_EQ(d.At(c.column, c.row, c.text.size()), c.text);
        for (int i = 0; i < static_cast<int>(c.text.size()); ++i) {
            EXPECT_EQ(d.console.ColourAt(c.column + i, c.row), c.colour) << "cell " << i;
        }
    }
}

TEST(StatusScreen, EachGroupOfRowsHasItsColours) {
    struct Case {
        std::vector<int> rows;
        Colour label, value;
    };
    const Case cases[] = {
        {{4, 5}, Blue, LightBlue},
        {{8, 9, 10, 11, 12, 13, 14}, Cyan, LightCyan},
        {{17, 18, 19, 20}, Red, LightRed},
        {{23, 24, 25, 26, 27, 28}, Magenta, LightMagenta},
        {{31, 32, 33, 34, 35, 36}, Brown, Yellow},
        {{39, 40, 41}, LightGrey, White},
        {{44}, Green, LightGreen},
    };
    Drawn d(TypicalSave);
    d.Draw();
    for (const Case& c : cases) {
        for (int row : c.rows) {
            SCOPED_TRACE(::testing::Message() << "row " << row);
            EXPECT_EQ(d.console.ColourAt(2, row), c.label);
            EXPECT_EQ(d.console.ColourAt(21, row), c.label);
            EXPECT_NE(d.console.TextAt(ValueColumn, row, 1), " ");
            EXPECT_EQ(d.console.ColourAt(ValueColumn, row), c.value);
        }
    }
}

TEST(StatusScreen, RowWithoutAFieldInTheLayoutIsBlank) {
    // The classic layout has no super shotgun: row 15 shows nothing left of
    // the level time.
    Drawn d(TypicalSave);
    d.Draw();
    EXPECT_EQ(d.console.RowText(15).substr(0, 44), std::string(44, ' '));
}

// ---- which value goes where --------------------------------------------

TEST(StatusScreen, EachFlagRowShowsItsOwnOffset) {
    struct Case {
        int row;
        int offset;
    };
    const Case cases[] = {
        {8, 174},  {9, 178},  {10, 182}, {11, 186}, {12, 190}, {13, 194}, {14, 198},
        {23, 118}, {24, 122}, {25, 126}, {26, 130}, {27, 134}, {28, 138}, {31, 110},
        {32, 94},  {33, 114}, {34, 102}, {35, 106}, {36, 98},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "offset " << c.offset);
        Drawn d(std::vector<Bytes>{{c.offset, {1}}});
        d.Draw();
        for (const Case& other : cases) {
            EXPECT_EQ(d.At(ValueColumn, other.row, 1), other.row == c.row ? "Y" : "N")
                << "row " << other.row;
        }
    }
}

TEST(StatusScreen, EachNumberRowShowsItsOwnOffset) {
    struct Case {
        int row;
        int offset;
        std::vector<std::uint8_t> bytes;
        std::string shown;
    };
    const Case cases[] = {
        {4, 82, {0x2C, 0x01, 0x00, 0x00}, "300"},
        // The game reads the whole slot: a fourth byte is part of the number.
        {4, 82, {0x2C, 0x01, 0x00, 0x09}, "150995244"},
        {4, 82, {0xFB, 0xFF, 0xFF, 0xFF}, "-5"},
        {5, 86, {0xFF, 0xFF, 0xFF}, "16777215"},
        {17, 202, {0x00, 0x00, 0x01}, "65536"},
        {18, 206, {7}, "7"},
        {19, 210, {8}, "8"},
        {20, 214, {9}, "9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "offset " << c.offset);
        Drawn d({{c.offset, c.bytes}});
        d.Draw();
        for (const Case& other : cases) {
            EXPECT_EQ(d.At(ValueColumn, other.row, 9),
                      Padded(other.row == c.row ? c.shown : "0", 9))
                << "row " << other.row;
        }
    }
}

TEST(StatusScreen, HeaderNumbersAndNames) {
    struct Case {
        std::uint8_t skill, episode, map;
        std::string skillShown, episodeShown, mapShown;
    };
    // The releases of the classic layout came before DOOM II: DOOM's names.
    const Case cases[] = {
        {2, 1, 5, "(2) Hurt me plenty", "Knee-Deep In The Dead", "E1M5"},
        {0, 2, 1, "(0) I'm too young to die", "The Shores of Hell", "E2M1"},
        {1, 3, 9, "(1) Hey, not too rough", "Inferno", "E3M9"},
        {3, 0, 2, "(3) Ultra-Violence", "0", "E0M2"},
        // The classic layout names only three episodes.
        {4, 4, 3, "(4) Nightmare!", "4", "E4M3"},
        {9, 4, 255, "9", "4", "E4M255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "skill " << int{c.skill} << " episode " << int{c.episode});
        Drawn d({{40, {c.skill, c.episode, c.map}}});
        d.Draw();
        EXPECT_EQ(d.console.RowText(6).substr(55), Padded(c.skillShown, 25));
        EXPECT_EQ(d.console.RowText(5).substr(55), Padded(c.episodeShown, 25));
        EXPECT_EQ(d.console.RowText(4).substr(55), Padded(c.mapShown, 25));
        EXPECT_EQ(d.At(ValueColumn, 44, 4), Padded(std::to_string(c.skill), 4));
    }
}

TEST(StatusScreen, CheatRowsShowTheirBitAndAreRecorded) {
    struct Case {
        std::vector<std::uint8_t> bytes;  // at 242
        std::string shown;                // rows 39, 40, 41
    };
    const Case cases[] = {
        {{5}, "YNY"},          {{2}, "NYN"},
        {{7}, "YYY"},          {{0xF8, 0xFF, 0xFF}, "NNN"},  // bits above 4 do not show
        {{0, 0, 0, 7}, "NNN"},  // the 4th byte is not part of the field
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        Drawn d({{242, c.bytes}});
        d.Draw();
        std::string shown =
            d.At(ValueColumn, 39, 1) + d.At(ValueColumn, 40, 1) + d.At(ValueColumn, 41, 1);
        EXPECT_EQ(shown, c.shown);
    }
}

TEST(StatusScreen, EmptyDescriptionIsOneBlankCell) {
    Drawn d({{0, {0}}, {24, {'v', 0}}});
    d.Draw();
    EXPECT_EQ(d.console.Screen().At(55, 2).glyph, 0);
    EXPECT_EQ(d.console.ColourAt(55, 2), LightGreen);
    EXPECT_EQ(d.console.RowText(2).substr(56), std::string(24, ' '));
}

TEST(StatusScreen, PlayerOfPlayers) {
    Drawn d({});
    d.session.current = {.index = 1, .recordSlot = 1};
    d.session.lastPlayer = 3;
    d.Draw();
    EXPECT_EQ(d.console.RowText(8).substr(47), Padded("Player: 2 of 4", 33));
}

TEST(StatusScreen, FailedReadShowsQuestionMarksAndANotice) {
    Drawn d(TypicalSave, true);
    d.Draw();
    for (int row : {1, 2, 4, 5, 6}) EXPECT_EQ(d.At(55, row, 2), "? ") << "row " << row;
    for (int row : {4, 8, 17, 23, 32, 39, 44})
        EXPECT_EQ(d.At(ValueColumn, row, 2), "? ") << "row " << row;
    std::string notice = d.console.RowText(NoticeRow);
    EXPECT_NE(notice.find(d.file.Path()), std::string::npos) << notice;
    EXPECT_EQ(d.console.ColourAt(0, NoticeRow), LightRed);
}

TEST(StatusScreen, FileRemovedSinceTheLastDrawShowsQuestionMarks) {
    Drawn d(TypicalSave);
    d.Draw();
    ASSERT_EQ(d.At(ValueColumn, 4, 4), "199 ");
    std::filesystem::remove(d.file.Path());
    d.Draw();
    EXPECT_EQ(d.At(ValueColumn, 4, 2), "? ");
    EXPECT_EQ(d.console.RowText(NoticeRow).rfind(d.file.Path() + ": cannot open", 0), 0u)
        << d.console.RowText(NoticeRow);
}

}  // namespace
}  // namespace talviron
