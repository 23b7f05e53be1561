// Keys typed at the command prompt and in the field menu, and the bytes each
// edit leaves in the savegame.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/program.hpp"
#include "control/startup.hpp"
#include "editing/command_prompt.hpp"
#include "editing/field_menu.hpp"
#include "screen/memory_console.hpp"
#include "screen/status_screen.hpp"
#include "session/status_rows.hpp"
#include "test_support.hpp"

namespace talviron {
namespace {

using support::ReadFile;
using support::TempDir;
using unit::Bytes;
using unit::DownsTo;
using unit::EditKeys;
using unit::Image;
using unit::SaveSize;
using unit::SetBytes;

// A save and the program's state on it, for driving CommandPrompt directly.
struct Prompted {
    // The order of these members matters, since they are built from top to bottom: path needs the
    // directory, file opens path, and session is built from both.
    TempDir dir;
    std::string path;
    SaveFile file;
    MemoryConsole console;
    Session session;
    bool quit = false;  // what the last command returned

    explicit Prompted(const Image& image)
        : path(Write(dir, image)),
          file(path),
          session{.save = Savegame{.file = file}, .fileName = path} {
        StartSession(session);
    }
    // Static because it runs inside the initialiser list, when path, file and session do not exist
    // yet. It takes what it needs as arguments and its result becomes path.
    static std::string Write(const TempDir& dir, const Image& image) {
        std::string p = dir.File("doomsav0.dsg");
        support::WriteFile(p, image);
        return p;
    }

    // One turn of the main loop; a script that ends inside the field menu
    // leaves the screen as it was at that moment.
    void Command(const std::string& keys) {
        // Keys are added to the script, so those left over from an earlier turn come before the
        // new ones. An empty string makes the turn stop at its first key read, with the prompt
        // already on the screen.
        console.Type(keys);
        quit = false;
        // When the script runs out, the exception skips the assignment and quit keeps the false
        // set above. The session and the screen stay usable, so the next Command begins a new turn
        // at the command prompt.
        try {
            DrawStatusScreen(console, session);
            quit = CommandPrompt(console, session) == CommandOutcome::Quit;
        } catch (const ScriptEnded&) {
        }
    }
};

// Collects every marked row instead of stopping at the first, so that a marker left behind on an
// old row shows up as a second entry in the comparisons below.
std::vector<int> MarkerRows(const MemoryConsole& console) {
    std::vector<int> rows;
    for (int row = 0; row < ScreenRows; ++row) {
        if (console.TextAt(0, row, 2) == ">>") rows.push_back(row);
    }
    return rows;
}

// Tells that the menu was opened during the turn, not that it is still open: the text remains
// after "c{Esc}" has left the menu. While an answer is being typed the row holds another text.
bool HelpLineShown(const MemoryConsole& console) {
    return console.RowText(48).find("Press <Space> to select") != std::string::npos;
}

// The list fills bytes 40 to 46: the skill is 2 at byte 40, and the presence bytes 43 to 46 are 1,
// 0, 0, 0. The last player is then index 0.
Image OnePlayerSave() {
    return unit::MakeImage(SaveSize, {{40, {2, 1, 1, 1, 0, 0, 0}}});
}
// Differs from the save above in byte 44, which is 1 here. P can therefore move to player index 1,
// which makes a P that was taken visible.
Image TwoPlayerSave() {
    return unit::MakeImage(SaveSize, {{40, {2, 1, 1, 1, 1, 0, 0}}});
}

// Screen rows where the marker can stand. A gap in the numbers begins a new section, so the
// sections start at rows 4, 8, 17, 23, 31, 39 and 44; the page keys jump between these.
const std::vector<int> ClassicStops = {4,  5,  8,  9,  10, 11, 12, 13, 14, 17, 18, 19, 20, 23, 24,
                                       25, 26, 27, 28, 31, 32, 33, 34, 35, 36, 39, 40, 41, 44};

// ---- command prompt ----------------------------------------------------

struct Outcome {
    bool menu;
    bool fileChanged;
    int player;
    bool quit;
    bool operator==(const Outcome&) const = default;
};

// Lets a failed comparison print the four members by name.
std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    return out << "{menu " << o.menu << ", changed " << o.fileChanged << ", player " << o.player
               << ", quit " << o.quit << "}";
}

// Plays the keys on a fresh two-player save, so no case sees the effects of another. The outcome
// is taken before the second turn, because that turn redraws the screen and resets quit.
Outcome OutcomeOf(const std::string& keys) {
    Prompted p(TwoPlayerSave());
    p.Command(keys);
    Outcome outcome{HelpLineShown(p.console), ReadFile(p.path) != TwoPlayerSave(),
                    CurrentPlayer(p.session), p.quit};
    // A second turn with a key that does nothing: a scan code left unread by
    // the first turn would be taken as this turn's key instead.
    Image afterFirst = ReadFile(p.path);
    // Suppose {Down} were read as two keys: its second code, 80, would wait in the script, this
    // turn would take it for P, and the player would become 1 with the x still unread. The three
    // checks below catch that.
    p.Command("x");
    EXPECT_EQ(p.console.KeysLeft(), 0u) << "every key of " << keys << " is read";
    EXPECT_EQ(CurrentPlayer(p.session), outcome.player) << "the next turn after " << keys;
    EXPECT_EQ(ReadFile(p.path), afterFirst) << "the next turn after " << keys;
    return outcome;
}

TEST(CommandPrompt, LettersInEitherCase) {
    struct Case {
        std::string keys;
        Outcome outcome;
    };
    const Outcome nothing{false, false, 0, false};
    const Case cases[] = {
        {"c{Esc}", {true, false, 0, false}},
        {"C{Esc}", {true, false, 0, false}},
        {"m", {false, true, 0, false}},
        {"M", {false, true, 0, false}},
        {"p", {false, false, 1, false}},
        {"P", {false, false, 1, false}},
        {"q", {false, false, 0, true}},
        {"Q", {false, false, 0, true}},
        {"x", nothing},
        {" ", nothing},
        {"\n", nothing},
        {"{Esc}", nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        EXPECT_EQ(OutcomeOf(c.keys), c.outcome);
    }
}

TEST(CommandPrompt, ExtendedKeysAreIgnored) {
    // Scan codes of Down, PgDn and Right are the codes of 'P', 'Q' and 'M':
    // an extended key must be read whole, never taken for a letter.
    for (const char* keys : {"{Down}", "{PgDn}", "{Right}", "{Up}", "{Left}", "{PgUp}", "{Home}",
                             "{End}", "{F1}", "{F12}", "{Alt-X}", "{Nul}"}) {
        SCOPED_TRACE(keys);
        // Each misreading would show in another member: code 80 taken for P gives player 1, 81
        // taken for Q gives quit, and 77 taken for M changes the file.
        EXPECT_EQ(OutcomeOf(keys), (Outcome{false, false, 0, false}));
    }
}

TEST(CommandPrompt, PromptLineAndCursor) {
    Prompted p(OnePlayerSave());
    p.Command("");
    EXPECT_EQ(p.console.TextAt(11, CommandRow, 53),
              "<C>hange values, <M>ax Values, Next <P>layer, <Q>uit:");
    // The text starts at column 11 with a bracket, so the C is at 12. The M, P and Q stand at
    // indexes 18, 37 and 47 of the string, which gives columns 29, 48 and 58.
    for (int column : {12, 29, 48, 58}) EXPECT_EQ(p.console.ColourAt(column, CommandRow), White);
    EXPECT_EQ(p.console.ColourAt(11, CommandRow), LightGrey);
    // The prompt is 53 characters long and fills columns 11 to 63, so the cursor waits right after
    // the colon.
    EXPECT_EQ(p.console.Screen().CursorColumn(), 64);
    EXPECT_EQ(p.console.Screen().CursorRow(), CommandRow);
}

// ---- field menu ----------------------------------------------------------

TEST(FieldMenu, StopsOfTheClassicLayout) {
    // Ties the hand-written table to the stops computed from the layout. The walking test below
    // takes its expected rows from this table.
    EXPECT_EQ(MenuStops(ClassicLayout), ClassicStops);
}

TEST(FieldMenu, DownWalksEveryStopAndWraps) {
    // The bound includes the size itself: with 29 stops, the last round presses Down 29 times, and
    // 29 % 29 is 0, so the marker must be back on row 4.
    for (std::size_t downs = 0; downs <= ClassicStops.size(); ++downs) {
        SCOPED_TRACE(::testing::Message() << downs << " downs");
        Prompted p(OnePlayerSave());
        std::string keys = "C";
        for (std::size_t i = 0; i < downs; ++i) keys += "{Down}";
        // No Escape is typed, so the script ends inside the menu and the marker is still on the
        // screen to be checked.
        p.Command(keys);
        EXPECT_EQ(MarkerRows(p.console),
                  std::vector<int>{ClassicStops[downs % ClassicStops.size()]});
        EXPECT_EQ(p.console.ColourAt(0, ClassicStops[downs % ClassicStops.size()]), Yellow);
    }
}

TEST(FieldMenu, UpMovesBackAndWrapsToTheLastStop) {
    struct Case {
        std::string keys;
        int row;
    };
    // Moves cross the gaps between sections in one step: Up from 17 lands on 14, not on 16 or 15.
    // At either end they wrap, from 4 up to 44 and from 44 down to 4.
    const Case cases[] = {
        {"C{Up}", 44},
        {"C{Up}{Up}", 41},
        {"C{Down}{Up}", 4},
        {"C" + DownsTo(17) + "{Up}", 14},
        {"C" + DownsTo(14) + "{Down}", 17},
        {"C" + DownsTo(44) + "{Down}", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Prompted p(OnePlayerSave());
        p.Command(c.keys);
        EXPECT_EQ(MarkerRows(p.console), std::vector<int>{c.row});
    }
}

TEST(FieldMenu, EscapeRemovesTheMarker) {
    Prompted p(OnePlayerSave());
    p.Command("C{Down}{Down}{Esc}");
    EXPECT_TRUE(MarkerRows(p.console).empty());
    EXPECT_EQ(p.console.KeysLeft(), 0u);
}

TEST(FieldMenu, MarkerReturnsToTheEditedRow) {
    Prompted p(OnePlayerSave());
    // Space opens the prompt on the row, y is the answer and Enter confirms it. The menu then
    // waits for another key, which is where the script ends.
    p.Command("C" + DownsTo(9) + " y\n");
    EXPECT_EQ(MarkerRows(p.console), std::vector<int>{9});
    EXPECT_EQ(p.console.TextAt(ValueColumn, 9, 2), "Y ");
    EXPECT_TRUE(HelpLineShown(p.console));
}

TEST(FieldMenu, OtherKeysDoNothing) {
    Prompted p(OnePlayerSave());
    // Down moves to row 5 and the rest must leave the marker there. Letters that are commands at
    // the prompt mean nothing here, and Enter does not open a row as Space does; an m taken as a
    // command would change the file.
    p.Command("C{Down}aZqQmp\n{Enter}{Left}{Right}{Ins}{F1}{Alt-X}");
    EXPECT_EQ(MarkerRows(p.console), std::vector<int>{5});
    EXPECT_EQ(p.console.TextAt(20, 5, 2), ": ") << "no prompt was put on the row";
    EXPECT_EQ(ReadFile(p.path), OnePlayerSave());
    EXPECT_EQ(CurrentPlayer(p.session), 0);
}

// Home and End: the first and last row; PgDn and PgUp: the first row of
// the next section, of this one, then of the one before.
TEST(FieldMenu, HomeEndAndPagesJump) {
    struct Case {
        const char* keys;
        int row;
    };
    // Unlike Up and Down, the page keys stop at the ends: PgDn on 44 and PgUp on 4 stay put. PgUp
    // within a section first goes to its top, so 18 gives 17, but from a top row it goes to the
    // section before, so 17 gives 8 and 44 gives 39.
    const Case cases[] = {
        {"{End}", 44},
        {"{End}{Home}", 4},
        {"{PgDn}", 8},
        {"{PgDn}{PgDn}", 17},
        {"{Down}{Down}{Down}{PgDn}", 17},
        {"{End}{PgDn}", 44},
        {"{PgDn}{PgDn}{Down}{PgUp}", 17},
        {"{PgDn}{PgDn}{PgUp}", 8},
        {"{PgUp}", 4},
        {"{End}{PgUp}", 39},
        {"{End}{PgUp}{PgUp}", 31},
    };
    for (const Case& c : cases) {
        Prompted p(OnePlayerSave());
        p.Command(std::string("C") + c.keys);
        EXPECT_EQ(MarkerRows(p.console), std::vector<int>{c.row}) << c.keys;
        EXPECT_EQ(ReadFile(p.path), OnePlayerSave()) << c.keys;
    }
}

// Escape while typing leaves the prompt with nothing written, as Escape
// leaves the menu; the help line says so while the answer is typed.
TEST(FieldMenu, EscapeAtThePromptLeavesTheValue) {
    Prompted p(OnePlayerSave());
    // The script ends in the middle of the answer, which keeps the help line for typing on the
    // screen.
    p.Command("C 15");
    EXPECT_NE(p.console.RowText(48).find("<ESC> to leave the value as it is"), std::string::npos)
        << p.console.RowText(48);
    // The turn before was cut short, so this one starts at the command prompt again and needs its
    // own C. Escape closes the answer but not the menu: the marker stays on row 4, and no bell
    // rings because giving up is not an error.
    p.Command("C 150{Esc}");
    EXPECT_EQ(ReadFile(p.path), OnePlayerSave());
    EXPECT_EQ(MarkerRows(p.console), std::vector<int>{4});
    EXPECT_TRUE(HelpLineShown(p.console));
    EXPECT_EQ(p.console.Bells(), 0);
    // Escape again leaves the menu.
    p.Command("C {Esc}{Esc}");
    EXPECT_EQ(ReadFile(p.path), OnePlayerSave());
}

TEST(FieldMenu, EnterAloneWritesNothingAndRedraws) {
    // Byte 82 is the low byte of health, and 0x7B is 123, the number the redrawn row must show.
    // The prompt had covered columns 21 to 33, so any remains of it would spoil the 25 blanks
    // expected after the number.
    Prompted p(unit::MakeImage(SaveSize, {{43, {1}}, {82, {0x7B}}}));
    p.Command("C \n");
    EXPECT_EQ(ReadFile(p.path), unit::MakeImage(SaveSize, {{43, {1}}, {82, {0x7B}}}));
    // The prompt "(0-16777215):" at column 21 is gone: the row was drawn anew.
    EXPECT_EQ(p.console.RowText(4).substr(0, 50),
              ">>  Health          : 123" + std::string(25, ' '));
    EXPECT_TRUE(HelpLineShown(p.console));
}

TEST(FieldMenu, PromptsByKindOfRow) {
    struct Case {
        int row;
        std::string prompt;
    };
    // One or more rows for each kind of prompt. The upper limit 16777215 is 0xFFFFFF, the largest
    // number that fits the three bytes written for a count.
    const Case cases[] = {{4, "(0-16777215):"}, {17, "(0-16777215):"}, {8, "(Y/N):"},
                          {33, "(Y/N):"},       {40, "(Y/N):"},        {44, "(0-4):"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        Prompted p(OnePlayerSave());
        p.Command("C" + DownsTo(c.row) + " 12");
        // The width is the prompt, the two typed characters and one blank: for "(Y/N):" that is 6
        // + 3 = 9 columns. Digits appear even at a Y/N prompt, since the answer is not judged
        // before Enter.
        EXPECT_EQ(p.console.TextAt(21, c.row, static_cast<int>(c.prompt.size()) + 3),
                  c.prompt + "12 ");
        EXPECT_EQ(p.console.ColourAt(21, c.row), White);
    }
}

TEST(FieldMenu, WriteThatWouldGrowTheFileIsRefusedWithANotice) {
    // The file ends inside the health slot (82..84).
    const Image shortSave = unit::MakeImage(84, {{43, {1}}});
    // An 84-byte file ends with byte 83, so two of the three health bytes would fit. The write
    // must be refused as a whole: the comparison below also fails if just those two were changed.
    Prompted p(shortSave);
    p.Command(EditKeys(4, "5"));
    EXPECT_EQ(ReadFile(p.path), shortSave);
    std::string notice = p.console.RowText(NoticeRow);
    // A long path gives way to the reason, keeping its end.
    EXPECT_NE(notice.find("doomsav0.dsg: the file ends at byte 84: value at byte 82 not written"),
              std::string::npos)
        << notice;
    EXPECT_EQ(p.console.ColourAt(0, NoticeRow), LightRed);
}

// ---- bytes written by each editor ------------------------------------------

struct EditCase {
    std::string name;
    std::vector<Bytes> before;  // set on a patterned save
    std::string keys;           // from the command prompt; Q is added
    std::vector<Bytes> after;   // every change the keys make
    // Expected number of bells: 1 where an answer is refused. The default of 0 also requires
    // accepted answers to stay silent.
    int bells = 0;
};

std::ostream& operator<<(std::ostream& out, const EditCase& c) {
    return out << c.name;
}

// Every byte differs from its neighbours and all four players are present.
Image BaseSave() {
    // On such a pattern a write that lands beside its field, or runs on into the next byte, shows
    // up as a difference, which it might not do among zeros.
    Image image = unit::PatternImage(SaveSize);
    SetBytes(image, {43, {1, 1, 1, 1}});
    return image;
}

// Builds the table of cases that the test further down runs one by one. Offsets are absolute
// positions in a classic save for the first player, and numbers are stored low byte first.
std::vector<EditCase> EditCases() {
    std::vector<EditCase> cases;
    struct FlagRow {
        int row, offset;
    };
    const FlagRow flagRows[] = {{8, 174},  {9, 178},  {10, 182}, {11, 186}, {12, 190},
                                {13, 194}, {14, 198}, {23, 118}, {24, 122}, {25, 126},
                                {26, 130}, {27, 134}, {28, 138}, {31, 110}};
    for (const FlagRow& f : flagRows) {
        std::string at = " row " + std::to_string(f.row);
        cases.push_back(
            {"flag y" + at, {{f.offset, {0}}}, EditKeys(f.row, "y"), {{f.offset, {1}}}});
        // Starting from 7 shows that a no clears the whole byte and not just its lowest bit.
        cases.push_back(
            {"flag NO" + at, {{f.offset, {7}}}, EditKeys(f.row, "NO"), {{f.offset, {0}}}});
        cases.push_back({"flag x" + at, {}, EditKeys(f.row, "x"), {}, 1});
    }
    // These rows are answered with yes or no but hold a number, so three bytes are written. The
    // fourth byte of each slot is left out of the expected changes and must keep its pattern.
    const FlagRow timedRows[] = {{32, 94}, {33, 114}, {34, 102}, {35, 106}, {36, 98}};
    for (const FlagRow& t : timedRows) {
        std::string at = " row " + std::to_string(t.row);
        // Berserk counts up in the game, from the 1 a pickup gives.
        const Bytes started = t.offset == 98 ? Bytes{t.offset, {0x01, 0x00, 0x00}}
                                             : Bytes{t.offset, {0xFF, 0xFF, 0xFF}};
        cases.push_back(
            {"timed yes" + at, {{t.offset, {0, 0, 0}}}, EditKeys(t.row, "yes"), {started}});
        cases.push_back({"timed n" + at, {}, EditKeys(t.row, "n"), {{t.offset, {0, 0, 0}}}});
    }
    // The maximum of each count lies 16 bytes after it, as 218 does for 202. The answer 300 is
    // 0x012C, stored as 2C 01 00; the first case starts with a maximum of 200 (C8), the second
    // with 400 (90 01).
    const FlagRow ammoRows[] = {{17, 202}, {18, 206}, {19, 210}, {20, 214}};
    for (const FlagRow& a : ammoRows) {
        // The maximum is raised to a count above it, and never lowered.
        cases.push_back({"ammo and its maximum row " + std::to_string(a.row),
                         {{a.offset + 16, {0xC8, 0x00, 0x00}}},
                         EditKeys(a.row, "300"),
                         {{a.offset, {0x2C, 0x01, 0x00}}, {a.offset + 16, {0x2C, 0x01, 0x00}}}});
        cases.push_back({"ammo below its maximum row " + std::to_string(a.row),
                         {{a.offset + 16, {0x90, 0x01, 0x00}}},
                         EditKeys(a.row, "300"),
                         {{a.offset, {0x2C, 0x01, 0x00}}}});
    }
    // The cheat rows share one number, with bit 1 on row 39, bit 2 on row 40 and bit 4 on row 41.
    // An edit keeps the other two of these bits and clears everything above them: 01 F0 10 becomes
    // 03 00 00 when row 40 is switched on.
    const std::vector<Bytes> cheatsOne = {{242, {0x01, 0xF0, 0x10}}};
    // Health of player 2 is at 358, which is 82 plus the 276 bytes from one record to the next.
    // The skill stays at byte 40 whichever player is shown. The answer 257 is telling because its
    // low byte alone is 1, which would pass for a valid skill.
    cases.insert(cases.end(),
                 {
                     {"health", {}, EditKeys(4, "300"), {{82, {0x2C, 0x01, 0x00}}}},
                     {"armour hex", {}, EditKeys(5, "$FF"), {{86, {0xFF, 0x00, 0x00}}}},
                     {"health max", {}, EditKeys(4, "max"), {{82, {0xFF, 0xFF, 0xFF}}}},
                     {"health not understood", {}, EditKeys(4, "12x"), {}, 1},
                     {"health Enter alone", {}, EditKeys(4, ""), {}},
                     {"player 2 health", {}, "P" + EditKeys(4, "300"), {{358, {0x2C, 0x01, 0x00}}}},
                     {"god mode on", cheatsOne, EditKeys(40, "y"), {{242, {0x03, 0x00, 0x00}}}},
                     {"god mode on then off",
                      cheatsOne,
                      EditKeys(40, "y") + EditKeys(40, "n"),
                      {{242, {0x01, 0x00, 0x00}}}},
                     {"no clipping off",
                      {{242, {0x07, 0x00, 0x00}}},
                      EditKeys(39, "n"),
                      {{242, {0x06, 0x00, 0x00}}}},
                     {"slow motion on",
                      {{242, {0x00, 0x00, 0x00}}},
                      EditKeys(41, "y"),
                      {{242, {0x04, 0x00, 0x00}}}},
                     {"cheat not understood", {}, EditKeys(41, "maybe"), {}, 1},
                     {"skill", {}, EditKeys(44, "3"), {{40, {3}}}},
                     // A skill above 4 is no skill: refused, not brought down to 4.
                     {"skill out of range", {}, EditKeys(44, "257"), {}, 1},
                     {"skill while player 2 is shown", {}, "P" + EditKeys(44, "1"), {{40, {1}}}},
                     {"skill not understood", {}, EditKeys(44, "MAXX"), {}, 1},
                 });
    return cases;
}

class EditorBytes : public ::testing::TestWithParam<EditCase> {};

// Drives the whole program from its arguments to its exit status, unlike the tests above. The
// added q ends the run, and comparing complete images catches changes anywhere in the file, not
// just around the edited field.
TEST_P(EditorBytes, ChangeOnlyTheirField) {
    const EditCase& c = GetParam();
    TempDir dir;
    std::string path = dir.File("doomsav0.dsg");
    Image before = BaseSave();
    for (const Bytes& b : c.before) SetBytes(before, b);
    support::WriteFile(path, before);

    MemoryConsole console;
    console.Type(c.keys + "q");
    ASSERT_EQ(RunProgram({path}, console, ProgramOptions{.bannerMs = 0}), exit_status::Normal);

    Image expected = before;
    for (const Bytes& b : c.after) SetBytes(expected, b);
    Image after = ReadFile(path);
    EXPECT_EQ(support::Differences(after, expected), std::vector<std::int64_t>{});
    EXPECT_EQ(console.Bells(), c.bells);
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them to be
// unique, so "flag y row 8" becomes flag_y_row_8. Two case names that differ only in punctuation
// would collide.
INSTANTIATE_TEST_SUITE_P(Rows, EditorBytes, ::testing::ValuesIn(EditCases()), [](const auto& tp) {
    std::string name = tp.param.name;
    for (char& ch : name) {
        // The cast is needed because passing a negative char to isalnum is undefined behaviour.
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return name;
});

// ---- M -------------------------------------------------------------------

TEST(MaxValues, FillUpTheShownPlayerOnly) {
    struct Case {
        const char* keys;
        int player;
    };
    // Each P before the M moves one player on, so PPPM fills up index 3. All four players are
    // present in the base save, so no step wraps early.
    for (const Case& c : {Case{"Mq", 0}, Case{"PMq", 1}, Case{"PPPMq", 3}}) {
        SCOPED_TRACE(c.keys);
        TempDir dir;
        std::string path = dir.File("doomsav0.dsg");
        Image before = BaseSave();
        // Shifts the offsets of the first player to the record of the shown one; it is 0 for
        // player index 0.
        const int d = c.player * PlayerStride;
        // M gives the powers as a yes answer does: three bytes, the fourth kept.
        SetBytes(before, {98 + d, {0x00, 0x04, 0x00, 0x00}});
        SetBytes(before, {102 + d, {0x00, 0x04, 0x00, 0x00}});
        support::WriteFile(path, before);

        MemoryConsole console;
        console.Type(c.keys);
        ASSERT_EQ(RunProgram({path}, console, ProgramOptions{.bannerMs = 0}), exit_status::Normal);

        Image expected = before;
        for (const Bytes& b : unit::MaxWrites(d)) SetBytes(expected, b);
        Image after = ReadFile(path);
        EXPECT_EQ(support::Differences(after, expected), std::vector<std::int64_t>{});
        // Spells out the two powers byte by byte, apart from the shared list used above. The range
        // covers bytes 98 to 105 of the record, as the end is exclusive: berserk becomes 1, the
        // next power 0xFFFFFF, and both fourth bytes stay 0.
        EXPECT_EQ(std::vector<std::uint8_t>(after.begin() + 98 + d, after.begin() + 106 + d),
                  (std::vector<std::uint8_t>{0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00}));
    }
}

// ---- P -------------------------------------------------------------------

TEST(NextPlayer, CountsPlayersAndSteps) {
    struct Case {
        std::vector<std::uint8_t> presence;  // bytes 43..46
        int lastPlayer;
        std::vector<int> afterEachP;
    };
    // The last player is the highest index present, not a count: 1, 0, 1, 0 gives 2, and P still
    // stops at the absent index 1. With nobody present it is 0, so P stays on the first player.
    const Case cases[] = {
        {{0, 0, 0, 0}, 0, {0, 0}},       {{1, 0, 0, 0}, 0, {0}},
        {{1, 1, 1, 0}, 2, {1, 2, 0}},    {{1, 0, 1, 0}, 2, {1, 2, 0}},
        {{0, 0, 0, 1}, 3, {1, 2, 3, 0}}, {{1, 1, 1, 1}, 3, {1, 2, 3, 0, 1}},
    };
    for (const Case& c : cases) {
        // The braces turn each byte into an int, since a stream would print a uint8_t as a
        // character.
        SCOPED_TRACE(::testing::Message() << "presence " << int{c.presence[0]} << int{c.presence[1]}
                                          << int{c.presence[2]} << int{c.presence[3]});
        Prompted p(unit::MakeImage(SaveSize, {{43, c.presence}}));
        EXPECT_EQ(p.session.lastPlayer, c.lastPlayer);
        // Nothing has been drawn yet, so the screen must be drawn before it is read. It counts
        // players from 1 while the session counts from 0, so a last player of 2 reads "Player: 1
        // of 3".
        DrawStatusScreen(p.console, p.session);
        EXPECT_EQ(p.console.TextAt(47, 8, 14), "Player: 1 of " + std::to_string(c.lastPlayer + 1));
        // The same session is used throughout, so each P goes on from where the one before it
        // stopped.
        for (int expected : c.afterEachP) {
            p.Command("P");
            EXPECT_EQ(CurrentPlayer(p.session), expected);
            // The classic layout keeps a record for every player, present or not.
            EXPECT_EQ(p.session.current.recordSlot, expected);
        }
    }
}

}  // namespace
}  // namespace talviron
