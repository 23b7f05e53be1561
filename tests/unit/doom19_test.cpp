// The DOOM 1.9 layout: chosen by the version text, its record addressing,
// and the writes that go with health and armour. Uses real savegames made by
// Chocolate Doom (tests/fixtures) where the game's own bytes matter.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "control/main_loop.hpp"
#include "control/startup.hpp"
#include "editing/command_prompt.hpp"
#include "editing/field_menu.hpp"
#include "editing/max_values.hpp"
#include "savegame/detect.hpp"
#include "screen/memory_console.hpp"
#include "screen/status_screen.hpp"
#include "support/bytes.hpp"
#include "support/temp_dir.hpp"

namespace talviron {
namespace {

namespace fs = std::filesystem;
using support::Get24;
using support::Image;
using support::Put24;

// Offsets in the first record of a 1.9 save, and the body found in the
// Doom 1 fixture by reading its map objects.
constexpr int Record = 52;
// 52 + 32 = 84 in the file. Records are 280 bytes long and packed, so the next present player's
// health is at 84 + 280 = 364.
constexpr int Health19 = Record + 32;
constexpr int ArmorType19 = Record + 40;
constexpr std::int64_t FixtureBodyHealth = 38748;

// Everything but the text at offset 24 is zero, so no player is present until a test sets one of
// the bytes from 43 on. The size must leave room for the text, because the copy doesn't check it.
Image HeaderWithVersion(const std::string& version, std::size_t size) {
    Image b(size, 0);
    std::copy(version.begin(), version.end(), b.begin() + 24);
    return b;
}

// Runs the real start-up on a private copy of the bytes, so the fixtures themselves are never
// edited. A test may call Open again: the file is rewritten and the session replaced, which ends
// the life of the Session returned before.
class Doom19 : public ::testing::Test {
  protected:
    // A state on a copy of bytes, with layout and players found as at start-up.
    Session& Open(const Image& bytes) {
        path_ = dir_.Path() / "save.dsg";
        // The bytes must be on disk before SaveFile is constructed on the path, and StartSession
        // comes last because it works on the finished session.
        support::WriteFile(path_, bytes);
        file_ = std::make_unique<SaveFile>(path_.string());
        state_ = std::make_unique<Session>(
            Session{.save = Savegame{.file = *file_}, .fileName = path_.string()});
        console_.SetMode(DisplayMode::FullScreen);
        StartSession(*state_);
        return *state_;
    }
    Session& OpenFixture(const char* name) {
        return Open(support::ReadFile(fs::path(TALVIRON_FIXTURES) / name));
    }
    // Reads the file again from disk, not from the session, so the tests compare what has really
    // been written at that point.
    Image Saved() const { return support::ReadFile(path_); }

    // Members are destroyed in reverse order: the session goes first, then the save file it was
    // built on, and the directory last.
    support::TempDir dir_;
    fs::path path_;
    MemoryConsole console_;
    std::unique_ptr<SaveFile> file_;
    std::unique_ptr<Session> state_;
};

// The text must match as a whole and in its case. "version 1090" starts with "version 109" and
// "Version 109" differs in one letter, yet neither selects a layout.
TEST(LayoutChoice, VersionTextSelectsLayoutOrReadOnly) {
    struct Case {
        const char* version;
        const Layout* layout;
    } cases[] = {
        {"version 109", &Doom19Layout},   {"version 106", &Doom19Layout},
        {"version 110", &Doom19Layout},   {"version 105", &ClassicLayout},
        {"version 111", &ClassicLayout},  {"version 12", &UnknownLayout},
        {"version 1090", &UnknownLayout}, {"", &UnknownLayout},
        {"Version 109", &UnknownLayout},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        support::TempDir dir;
        std::string path = dir.File("v.dsg");
        support::WriteFile(path, HeaderWithVersion(c.version, 1300));
        SaveFile file(path);
        Detection detection = DetectLayout(file);
        EXPECT_EQ(detection.layout, c.layout);
        // What no layout takes is shown, never written.
        EXPECT_EQ(detection.readOnly.has_value(), c.layout == &UnknownLayout);
    }
}

TEST_F(Doom19, RealSaveShowsItsValues) {
    Session& state = OpenFixture("doom1-e1m1.dsg");
    DrawStatusScreen(console_, state);
    EXPECT_EQ(state.save.layout, &Doom19Layout);
    struct Row {
        int row;
        std::string value;
    } rows[] = {{4, "100 "}, {5, "0 "}, {8, "Y "}, {9, "N "}, {15, "N "}, {17, "50 "}, {18, "0 "}};
    // The blank after each value is compared too. It pins the end of the number, so "50 " doesn't
    // accept 500.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.row);
        EXPECT_EQ(console_.TextAt(22, r.row, static_cast<int>(r.value.size())), r.value);
    }
    EXPECT_EQ(console_.TextAt(2, 15, 20), "  Super Shotgun   : ");
    EXPECT_EQ(console_.ColourAt(2, 15), Cyan);
    EXPECT_EQ(console_.ColourAt(22, 15), LightCyan);
    EXPECT_EQ(console_.TextAt(55, 1, 22), "version 109 (DOOM 1.9)");
    EXPECT_EQ(console_.TextAt(0, NoticeRow, 80), std::string(80, ' '));
}

// Row 15 becomes a stop only in the 1.9 layout, which explains 30 stops against the classic 29.
// Row 16 is passed over in going from 15 to 17.
TEST_F(Doom19, SuperShotgunIsAStopBetweenChainsawAndBullets) {
    auto stops = MenuStops(Doom19Layout);
    ASSERT_EQ(stops.size(), 30u);
    EXPECT_EQ(stops[8], 14);
    EXPECT_EQ(stops[9], 15);
    EXPECT_EQ(stops[10], 17);
    EXPECT_EQ(MenuStops(ClassicLayout).size(), 29u);
}

TEST_F(Doom19, EpisodeFourIsNamed) {
    Image b = support::ReadFile(fs::path(TALVIRON_FIXTURES) / "doom1-e1m1.dsg");
    b[41] = 4;
    DrawStatusScreen(console_, Open(b));
    EXPECT_EQ(console_.TextAt(55, 5, 18), "Thy Flesh Consumed");
}

// A file no format takes is shown, and no key writes to it.
TEST_F(Doom19, UnknownVersionFormIsShownReadOnly) {
    Image b = HeaderWithVersion("v1.666", 1200);
    b[43] = 1;
    Open(b);
    // The same keys write 150 to a save whose layout is known. Here they and MaxValues must leave
    // each byte of the file as it was.
    console_.Type(" 150\r{Esc}");
    SelectField(console_, *state_);
    MaxValues(*state_);
    DrawStatusScreen(console_, *state_);
    EXPECT_EQ(console_.TextAt(0, NoticeRow, 70),
              "Unrecognised savegame version: shown as the classic layout, read-only.");
    EXPECT_EQ(console_.ColourAt(0, NoticeRow), Yellow);
    EXPECT_EQ(Saved(), b);
}

// Only present players have records, in player order.
TEST_F(Doom19, RecordsFollowPresentPlayersOnly) {
    // 52 + 2 * 280 + 64 = 676 bytes: two records, not four. Player 2 has the one at 52 and player
    // 4 the one at 332, so a player's number can't serve as the record's index.
    Image b = HeaderWithVersion("version 109", Record + 2 * 280 + 64);
    b[44] = 1;  // players 2 and 4
    b[46] = 1;
    Put24(b, Health19, 222);
    Put24(b, Health19 + 280, 444);
    Session& state = Open(b);
    // Players are counted from 0 in the session and from 1 on the screen: index 3 here is the 4 in
    // "2 of 4".
    EXPECT_EQ(state.lastPlayer, 3);
    EXPECT_EQ(CurrentPlayer(state), 1);
    DrawStatusScreen(console_, state);
    EXPECT_EQ(console_.TextAt(22, 4, 4), "222 ");
    EXPECT_EQ(console_.TextAt(55, 8, 6), "2 of 4");

    NextPlayer(state);
    EXPECT_EQ(CurrentPlayer(state), 3);
    DrawStatusScreen(console_, state);
    EXPECT_EQ(console_.TextAt(22, 4, 4), "444 ");
    EXPECT_EQ(console_.TextAt(55, 8, 6), "4 of 4");

    // Going on from the last present player wraps to the first present one, index 1, and not to
    // index 0, which has no record.
    NextPlayer(state);
    EXPECT_EQ(CurrentPlayer(state), 1);
}

// With all the presence bytes zero the session falls back to player index 0 and the first record,
// and NextPlayer has nowhere else to go.
TEST_F(Doom19, NoPresentPlayerUsesTheFirstRecord) {
    Image b = HeaderWithVersion("version 109", Record + 280 + 16);
    Put24(b, Health19, 77);
    Session& state = Open(b);
    DrawStatusScreen(console_, state);
    EXPECT_EQ(console_.TextAt(22, 4, 3), "77 ");
    NextPlayer(state);
    EXPECT_EQ(CurrentPlayer(state), 0);
}

TEST_F(Doom19, HealthEditAlsoWritesTheBody) {
    Session& state = OpenFixture("doom1-e1m1.dsg");
    Image before = Saved();
    // Checks the fixture first: if the body's offset were wrong for this save, the comparisons
    // below would prove nothing.
    ASSERT_EQ(Get24(before, FixtureBodyHealth), 100u);
    console_.Type(" 150\r{Esc}");
    SelectField(console_, state);
    Image after = Saved();
    EXPECT_EQ(Get24(after, Health19), 150u);
    EXPECT_EQ(Get24(after, FixtureBodyHealth), 150u);
    // Nothing else changed.
    Put24(before, Health19, 150);
    // The expected file is the old one with just these two values changed. Comparing it whole also
    // catches a stray write anywhere else.
    Put24(before, FixtureBodyHealth, 150);
    EXPECT_EQ(after, before);
}

// A real two-player save: the second player's record follows the first, and
// its body is the second player map object.
TEST_F(Doom19, SecondPlayerOfARealCoopSave) {
    // 84 + 280 = 364. Player 1's record and body are covered as well, since the whole file is
    // compared at the end.
    constexpr std::int64_t SecondRecordHealth = Health19 + 280;
    constexpr std::int64_t SecondBodyHealth = 41836;
    Session& state = OpenFixture("doom1-e1m1-coop.dsg");
    Image before = Saved();
    ASSERT_EQ(state.lastPlayer, 1);
    // One queue of keys feeds both calls: the first takes only "p", and the rest waits for the
    // second, made after the screen was checked for player 2.
    console_.Type("pc 150\r{Esc}");
    CommandPrompt(console_, state);  // P
    DrawStatusScreen(console_, state);
    EXPECT_EQ(console_.TextAt(55, 8, 6), "2 of 2");
    CommandPrompt(console_, state);  // C, the edit, Escape
    Put24(before, SecondRecordHealth, 150);
    Put24(before, SecondBodyHealth, 150);
    EXPECT_EQ(Saved(), before);
}

TEST_F(Doom19, HealthRowShowsADifferentBody) {
    Image b = support::ReadFile(fs::path(TALVIRON_FIXTURES) / "doom1-e1m1.dsg");
    // Only the record is changed, so the body still has 100. The row must then show both numbers,
    // the body's in a colour of its own from the bracket on.
    Put24(b, Health19, 32);
    DrawStatusScreen(console_, Open(b));
    EXPECT_EQ(console_.TextAt(22, 4, 15), "32 (body 100)  ");
    EXPECT_EQ(console_.ColourAt(26, 4), LightBlue);
}

TEST_F(Doom19, MaxValuesWriteTheBodyAndTheSuperShotgun) {
    Session& state = OpenFixture("doom2-map01.dsg");
    MaxValues(state);
    DrawStatusScreen(console_, state);
    EXPECT_EQ(console_.TextAt(22, 4, 4), "199 ");
    EXPECT_EQ(console_.TextAt(22, 15, 2), "Y ");
    Image after = Saved();
    // Offset 52 + 152 = 204 is the byte behind row 15, the Super Shotgun, which the screen shows
    // as "Y".
    EXPECT_EQ(after[Record + 152], 1);
    EXPECT_EQ(after[ArmorType19], 2);
}

TEST_F(Doom19, BodyNotFoundWritesRecordAndSaysSoOnce) {
    Image b = support::ReadFile(fs::path(TALVIRON_FIXTURES) / "doom1-e1m1.dsg");
    b.back() = 0;  // no end marker: the map objects cannot be read
    Session& state = Open(b);
    console_.Type(" 150\r{Esc}");
    SelectField(console_, state);
    // One byte is enough for the expected value: 150 fits in it, and the old health of 100 left
    // the higher bytes zero.
    b[Health19] = 150;
    EXPECT_EQ(Saved(), b);
    EXPECT_EQ(console_.TextAt(0, NoticeRow, 63),
              "The player's body was not found: the game keeps its own health.");
    // The notice lasts for one drawing of the screen. Drawing again must leave its row blank.
    DrawStatusScreen(console_, state);
    EXPECT_EQ(console_.TextAt(0, NoticeRow, 80), std::string(80, ' '));
}

// Armour absorbs damage only with a type: points above 0 bring blue armour
// when there is none, in both layouts.
TEST_F(Doom19, ArmourPointsBringAnArmourType) {
    // Points and type are given as file offsets because the layouts differ: 88 and 92 in version
    // 109, 86 and 90 in version 105. An answer of 50 turns type 0 into 2 but leaves an existing 1
    // alone, and an answer of 0 brings no type.
    struct Case {
        const char* version;
        int armor;
        int type;
        std::uint8_t typeBefore;
        const char* answer;
        std::uint8_t typeAfter;
    } cases[] = {
        {"version 109", Record + 36, ArmorType19, 0, "50", 2},
        {"version 109", Record + 36, ArmorType19, 1, "50", 1},
        {"version 109", Record + 36, ArmorType19, 0, "0", 0},
        {"version 105", 86, 90, 0, "50", 2},
        {"version 105", 86, 90, 0, "0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.answer);
        Image b = HeaderWithVersion(c.version, 1300);
        b[43] = 1;
        b[static_cast<std::size_t>(c.type)] = c.typeBefore;
        Session& state = Open(b);
        // {Down} moves from health, the first stop, to armour. The blank opens the prompt, Enter
        // gives the answer and {Esc} leaves the menu so that SelectField returns.
        console_.Type(std::string("{Down} ") + c.answer + "\r{Esc}");
        SelectField(console_, state);
        Image after = Saved();
        EXPECT_EQ(Get24(after, c.armor), static_cast<std::uint32_t>(std::stoi(c.answer)));
        EXPECT_EQ(after[static_cast<std::size_t>(c.type)], c.typeAfter);
    }
}

}  // namespace
}  // namespace talviron
