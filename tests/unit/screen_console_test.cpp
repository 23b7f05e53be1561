// The 80x50 screen model and the console's key and answer reading.

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "screen/memory_console.hpp"
#include "screen/screen_model.hpp"

namespace talviron {
namespace {

// The glyphs are returned as stored, so a zero byte or a blank stays in the text. The default
// count covers a row from column 0 only; a caller that starts further right passes a count that
// ends by the last column.
std::string Row(const ScreenModel& screen, int row, int column = 0, int count = ScreenColumns) {
    std::string text;
    for (int c = column; c < column + count; ++c)
        text.push_back(static_cast<char>(screen.At(c, row).glyph));
    return text;
}

// Columns 55 to 79 hold 25 of the 30 characters, so "Z0123" lands on row 1 and the cursor stops at
// column 5. The sixth cell read there must still be blank.
TEST(ScreenModel, TextPastColumn79WrapsToTheNextRow) {
    MemoryConsole console;
    const std::string text = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";  // 30 characters
    console.PutText(55, 0, LightCyan, text);
    EXPECT_EQ(console.TextAt(55, 0, 25), text.substr(0, 25));
    EXPECT_EQ(console.TextAt(0, 1, 6), text.substr(25) + " ");
    EXPECT_EQ(console.TextAt(0, 0, 55), std::string(55, ' '));
    EXPECT_EQ(console.ColourAt(79, 0), LightCyan);
    EXPECT_EQ(console.ColourAt(4, 1), LightCyan);
    EXPECT_EQ(console.Screen().CursorColumn(), 5);
    EXPECT_EQ(console.Screen().CursorRow(), 1);
}

// Every row is labelled with its number, so the text shows which row each line came from: after
// one scroll row 0 holds "row1" and row 48 holds "row49".
TEST(ScreenModel, MovingDownFromTheLastRowScrolls) {
    ScreenModel screen;
    for (int row = 0; row < ScreenRows; ++row) {
        screen.MoveCursor(0, row);
        screen.Write("row" + std::to_string(row));
    }
    // The colour changes only after the rows are written, because the line that scrolls in must be
    // blank in the colour current at that moment, not in that of the text it replaces.
    screen.SetColour(Red);
    screen.MoveCursor(7, ScreenRows - 1);
    screen.Write("\n");
    EXPECT_EQ(Row(screen, 0, 0, 5), "row1 ");
    EXPECT_EQ(Row(screen, 48, 0, 5), "row49");
    for (int c = 0; c < ScreenColumns; ++c) {
        ASSERT_EQ(screen.At(c, 49), (Cell{' ', Red})) << "column " << c;
    }
    EXPECT_EQ(screen.CursorRow(), 49);
    EXPECT_EQ(screen.CursorColumn(), 7);
}

// Each case writes at column 10 and reads back from column 8, so the expected text begins with two
// blanks that the write must not touch.
TEST(ScreenModel, ControlBytes) {
    struct Case {
        const char* name;
        std::string text;  // written at (10, 5)
        std::string row5;  // columns 8..15 afterwards
        int column, row;   // cursor afterwards
        int bells;
    };
    // The first case gives its lengths explicitly, since a string built from a plain literal would
    // end at the zero byte. In the third, "abc" takes the cursor to 13 and two backspaces bring it
    // to 11 with all three letters still shown.
    const Case cases[] = {
        {"zero fills a cell", std::string("a\0b", 3), std::string("  a\0b   ", 8), 13, 5, 0},
        {"bell takes no cell", "a\ab", "  ab    ", 12, 5, 1},
        {"backspace moves left without erasing", "abc\b\b", "  abc   ", 11, 5, 0},
        {"line feed keeps the column", "ab\n", "  ab    ", 12, 6, 0},
        {"carriage return goes to column 0", "ab\r", "  ab    ", 0, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenModel screen;
        screen.MoveCursor(10, 5);
        screen.Write(c.text);
        EXPECT_EQ(Row(screen, 5, 8, 8), c.row5);
        EXPECT_EQ(screen.CursorColumn(), c.column);
        EXPECT_EQ(screen.CursorRow(), c.row);
        EXPECT_EQ(screen.TakeBells(), c.bells);
    }
}

// The first backspace goes from column 1 to 0 and the other two do nothing. If they wrapped to the
// row above, Z would not appear at the start of row 3.
TEST(ScreenModel, BackspaceStopsAtColumn0) {
    ScreenModel screen;
    screen.MoveCursor(1, 3);
    screen.Write("\b\b\bZ");
    EXPECT_EQ(Row(screen, 3, 0, 2), "Z ");
}

TEST(Console, EmptyTextPlacesTheCursorAndColourForWhatFollows) {
    MemoryConsole console;
    // Row 48 leaves one row below it, so the Enter that ends the answer moves down without
    // scrolling and the echo can still be read on row 48.
    console.PutText(64, 48, White, "");
    EXPECT_EQ(console.Screen().CursorColumn(), 64);
    EXPECT_EQ(console.Screen().CursorRow(), 48);
    console.Type("42\n");
    EXPECT_EQ(console.ReadAnswer(), "42");
    EXPECT_EQ(console.TextAt(63, 48, 4), " 42 ");
    EXPECT_EQ(console.ColourAt(64, 48), White);
    EXPECT_EQ(console.ColourAt(65, 48), White);
}

struct AnswerCase {
    const char* name;
    const char* keys;
    std::optional<std::string> answer;  // null: Escape left the prompt
    std::string echo;                   // row 10 from column 0, 8 cells
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// AnswerCase. Failure messages then show the case name.
void PrintTo(const AnswerCase& c, std::ostream* out) {
    *out << c.name;
}

class ReadAnswerTest : public ::testing::TestWithParam<AnswerCase> {};

// Answer and echo are checked separately because they can differ: after Escape there is no answer
// at all and the typed "12" is wiped from the row, while a bare Enter gives an empty answer, which
// is not the same as none.
TEST_P(ReadAnswerTest, KeepsAndEchoesWhatWasTyped) {
    const AnswerCase& c = GetParam();
    MemoryConsole console;
    console.PutText(0, 10, LightGrey, "");
    console.Type(c.keys);
    EXPECT_EQ(console.ReadAnswer(), c.answer);
    EXPECT_EQ(console.TextAt(0, 10, 8), c.echo);
    // Enter moves to column 0 of the next row; Escape leaves the cursor
    // where the prompt began, and the keys after it unread.
    EXPECT_EQ(console.Screen().CursorColumn(), 0);
    EXPECT_EQ(console.Screen().CursorRow(), c.answer ? 11 : 10);
    // The 2 is the "7" and Enter that follow Escape in the table's one Escape case. A new Escape
    // case must also leave exactly two keys.
    EXPECT_EQ(console.KeysLeft(), c.answer ? 0u : 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ReadAnswerTest,
    ::testing::Values(AnswerCase{"plain", "12\n", "12", "12      "},
                      AnswerCase{"backspace removes the last", "123{Bs}\n", "12", "12      "},
                      AnswerCase{"backspace on nothing", "{Bs}{Bs}5\n", "5", "5       "},
                      AnswerCase{"escape leaves the prompt", "12{Esc}7\n", std::nullopt,
                                 "        "},
                      AnswerCase{"extended keys ignored", "1{Up}{Left}{F1}{Del}{Nul}{Alt-X}2\n",
                                 "12", "12      "},
                      AnswerCase{"blanks kept", " y \n", " y ", " y      "},
                      AnswerCase{"nothing", "\n", "", "        "}),
    [](const auto& tp) {
        // GoogleTest accepts only letters, digits and underscores here, so "blanks kept" becomes
        // "blanks_kept". Names must still differ from each other after the replacement.
        std::string name = tp.param.name;
        for (char& ch : name) {
            // The cast matters because isalnum is undefined for a negative char.
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name;
    });

// Of 130 digits the last four are neither kept nor echoed. The 126 that remain fill row 0 with 80
// and row 1 with 46, so cell 46 of row 1 is blank and Enter leaves the cursor on row 2.
TEST(Console, ReadAnswerKeepsTheFirst126Characters) {
    MemoryConsole console;
    std::string typed;
    for (int i = 0; i < 130; ++i) typed.push_back(static_cast<char>('0' + i % 10));
    console.Type(typed + "\n");
    std::string answer = console.ReadAnswer().value_or("");
    EXPECT_EQ(answer, typed.substr(0, 126));
    EXPECT_EQ(console.RowText(0), typed.substr(0, 80));
    EXPECT_EQ(console.TextAt(0, 1, 47), typed.substr(80, 46) + " ");
    EXPECT_EQ(console.Screen().CursorRow(), 2);
}

TEST(Console, ReadAnswerIgnoresControlCodes) {
    MemoryConsole console;
    console.Type("a");
    // The loop starts at 1 because a zero announces an extended key, whose scan code is read next.
    for (int code = 1; code < 32; ++code) {
        // These are the keys with a meaning of their own.
        if (code == key::Break || code == key::Backspace || code == key::Enter ||
            code == key::Suspend || code == key::Escape) {
            continue;
        }
        console.PushKey({code, 0});
    }
    console.Type("b\n");
    EXPECT_EQ(console.ReadAnswer(), "ab");
    EXPECT_EQ(console.TextAt(0, 0, 3), "ab ");
    // A bell code passed on to the screen would be counted here, even though it fills no cell.
    EXPECT_EQ(console.Bells(), 0);
}

TEST(Console, ReadKeyGivesZeroThenTheScanCode) {
    MemoryConsole console;
    console.Type("{Down}x");
    EXPECT_EQ(console.ReadKey(), 0);
    EXPECT_EQ(console.ReadKey(), 80);
    EXPECT_EQ(console.ReadKey(), 'x');
}

TEST(Console, CtrlCEndsTheProgram) {
    // The second string shows that digits already typed do not hold the break back.
    for (const char* keys : {"{Ctrl-C}", "12{Ctrl-C}"}) {
        SCOPED_TRACE(keys);
        MemoryConsole console;
        console.Type(keys);
        try {
            // ReadAnswer reads keys through ReadKey, so Ctrl-C ends it too.
            console.ReadAnswer();
            // Reached only if ReadAnswer returns instead of throwing. It does not stop the test,
            // so the other key string is still tried.
            ADD_FAILURE() << "no ProgramEnd";
        } catch (const ProgramEnd& end) {
            EXPECT_EQ(end.why, ProgramEnd::Why::Break);
        }
    }
    MemoryConsole console;
    // Pushes code 3 directly and calls ReadKey itself, so the throw is shown to come from there
    // and not from ReadAnswer.
    console.PushKey({3, 0});
    EXPECT_THROW(console.ReadKey(), ProgramEnd);
}

}  // namespace
}  // namespace talviron
