// What the terminal sends, decoded into the program's keys: one table of
// characters and described keys, each row with the key and how much it takes.

#include "screen/key_decoder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talviron {
namespace {

// Input given as text (one character each, UTF-8 decoded) or described keys.
struct Input {
    // What one test row sends, in order. It must hold at least one unit, because the test passes
    // units.front() to the decoder without checking.
    std::vector<KeyInput> units;
    // Implicit, so that a row can give a bare U"..." literal where an Input is expected. The
    // terminating zero ends the text, so a NUL character can't be part of it.
    Input(const char32_t* text) {  // NOLINT: a table of literals reads best
        for (; *text; ++text) units.push_back(KeyInput::Char(*text));
    }
    // Takes rows that text can't express: described keys, alone or mixed with characters, as in
    // Escape followed by Up.
    Input(std::initializer_list<KeyInput> list) : units(list) {}
};

// One row of the table. The name appears only in the failure trace.
struct Case {
    const char* name;
    Input input;
    KeyPress expected;
    std::size_t taken;  // the units the key takes; the rest stay for the next
};

// A key without a character: the code is the Extended marker and the scan code alone tells which
// key it is.
KeyPress Ext(int scanCode) {
    return KeyPress{key::Extended, scanCode};
}
// A key known by its code, with scan code 0. The code is the PC set's, not Unicode's: U+00E9 is
// expected as 0x82.
KeyPress Code(int code) {
    return KeyPress{code, 0};
}

TEST(KeyDecoder, EachInputGivesItsKeyAndTakesOnlyItsOwnUnits) {
    const KeyInput up = KeyInput::Key(TerminalKey::Up);
    // Rows are independent, so their order is free. The Alt+C literal is split in two because
    // "\x1Bc" would be read as one longer hex escape. The F10 and F11 rows count on from
    // TerminalKey::F1, so they need those enumerators to be consecutive. The numbers in ESC [ n ~
    // have gaps: 11 is F1 and 21 is F10, but 16 is no key.
    const std::vector<Case> cases = {
        // Plain characters and the keys the terminal description names.
        {"letter", U"c", Code('c'), 1},
        {"letter, the next one left", U"cq", Code('c'), 1},
        {"carriage return", U"\r", Code(key::Enter), 1},
        {"line feed", U"\n", Code(key::Enter), 1},
        {"DEL", U"\x7F", Code(key::Backspace), 1},
        {"Ctrl-H", U"\b", Code(key::Backspace), 1},
        {"Ctrl-C", U"\x03", Code(key::Break), 1},
        {"a glyph of the PC set", U"\u00E9", Code(0x82), 1},
        {"a character beyond the PC set", U"\u20AC", Ext(scan::Unknown), 1},
        {"described Up", {up}, Ext(scan::Up), 1},
        {"described Enter", {KeyInput::Key(TerminalKey::Enter)}, Code(key::Enter), 1},
        {"described Backspace", {KeyInput::Key(TerminalKey::Backspace)}, Code(key::Backspace), 1},
        {"described F1", {KeyInput::Key(TerminalKey::F1)}, Ext(scan::F1), 1},
        {"described F10", {KeyInput::Key(TerminalKey(int(TerminalKey::F1) + 9))}, Ext(scan::F10), 1},
        {"described F11", {KeyInput::Key(TerminalKey(int(TerminalKey::F1) + 10))}, Ext(scan::F11), 1},
        {"described F12", {KeyInput::Key(TerminalKey::F12)}, Ext(scan::F12), 1},
        {"described Delete", {KeyInput::Key(TerminalKey::Delete)}, Ext(scan::Delete), 1},
        {"a described key of no use", {KeyInput::Key(TerminalKey::Other)}, Ext(scan::Unknown), 1},
        // Escape alone, and Alt combinations.
        {"Escape alone", U"\x1B", Code(key::Escape), 1},
        {"Alt+C",
         U"\x1B"
         U"c",
         Ext(scan::Unknown), 2},
        {"Alt+Escape", U"\x1B\x1B", Ext(scan::Unknown), 2},
        {"Escape and a described key", {KeyInput::Char(27), up}, Ext(scan::Unknown), 2},
        // The cursor keys in both cursor-key modes.
        {"ESC [ A", U"\x1B[A", Ext(scan::Up), 3},
        {"ESC [ B", U"\x1B[B", Ext(scan::Down), 3},
        {"ESC [ C", U"\x1B[C", Ext(scan::Right), 3},
        {"ESC [ D", U"\x1B[D", Ext(scan::Left), 3},
        {"ESC [ H", U"\x1B[H", Ext(scan::Home), 3},
        {"ESC [ F", U"\x1B[F", Ext(scan::End), 3},
        {"ESC O A", U"\x1BOA", Ext(scan::Up), 3},
        {"ESC O B", U"\x1BOB", Ext(scan::Down), 3},
        {"ESC O C", U"\x1BOC", Ext(scan::Right), 3},
        {"ESC O D", U"\x1BOD", Ext(scan::Left), 3},
        {"ESC O H", U"\x1BOH", Ext(scan::Home), 3},
        {"ESC O F", U"\x1BOF", Ext(scan::End), 3},
        {"ESC [ B, the next key left", U"\x1B[Bq", Ext(scan::Down), 3},
        {"ESC O P (xterm F1)", U"\x1BOP", Ext(scan::F1), 3},
        {"ESC O S (xterm F4)", U"\x1BOS", Ext(scan::F1 + 3), 3},
        // ESC [ n ~.
        {"ESC [ 1 ~", U"\x1B[1~", Ext(scan::Home), 4},
        {"ESC [ 2 ~", U"\x1B[2~", Ext(scan::Insert), 4},
        {"ESC [ 3 ~", U"\x1B[3~", Ext(scan::Delete), 4},
        {"ESC [ 4 ~", U"\x1B[4~", Ext(scan::End), 4},
        {"ESC [ 5 ~", U"\x1B[5~", Ext(scan::PageUp), 4},
        {"ESC [ 6 ~", U"\x1B[6~", Ext(scan::PageDown), 4},
        {"ESC [ 7 ~ (rxvt Home)", U"\x1B[7~", Ext(scan::Home), 4},
        {"ESC [ 8 ~ (rxvt End)", U"\x1B[8~", Ext(scan::End), 4},
        {"ESC [ 11 ~", U"\x1B[11~", Ext(scan::F1), 5},
        {"ESC [ 21 ~", U"\x1B[21~", Ext(scan::F10), 5},
        {"ESC [ 23 ~", U"\x1B[23~", Ext(scan::F11), 5},
        {"ESC [ 24 ~", U"\x1B[24~", Ext(scan::F12), 5},
        {"ESC [ 16 ~ (no key)", U"\x1B[16~", Ext(scan::Unknown), 5},
        // Sequences the program has no key for are taken whole, no more.
        {"Ctrl-Up, ESC [ 1 ; 5 A", U"\x1B[1;5A", Ext(scan::Unknown), 6},
        {"ESC [ 3 ; 5 ~, the next key left", U"\x1B[3;5~x", Ext(scan::Unknown), 6},
        {"ESC [ 1 A (a count is no key)", U"\x1B[1A", Ext(scan::Unknown), 4},
        {"ESC [ Z (Shift-Tab)", U"\x1B[Z", Ext(scan::Unknown), 3},
        {"ESC O x", U"\x1BOx", Ext(scan::Unknown), 3},
        {"ESC [ cut short", U"\x1B[", Ext(scan::Unknown), 2},
        {"ESC [ 1 cut short", U"\x1B[1", Ext(scan::Unknown), 3},
        {"ESC O cut short", U"\x1BO", Ext(scan::Unknown), 2},
        {"ESC [ and a described key",
         {KeyInput::Char(27), KeyInput::Char('['), up},
         Ext(scan::Unknown),
         3},
        {"ESC [ and a control byte", U"\x1B[\rq", Ext(scan::Unknown), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<KeyInput>& units = c.input.units;
        // Starts at 1 because the first unit is handed over directly rather than through the
        // callback.
        std::size_t taken = 1;
        // The decoder pulls further units one at a time, only as it needs them. For ESC [ B q it
        // starts at 1, reads "[" (2) and "B" (3), and must stop there, leaving q.
        KeyPress got = DecodeKey(units.front(), [&]() -> std::optional<KeyInput> {
            // Input that has run out isn't counted, so Escape alone stays at 1 and a cut-short ESC
            // [ at 2, however often the decoder asks.
            if (taken == units.size()) return std::nullopt;
            return units[taken++];
        });
        // Both fields are compared, since all extended keys share one code and differ only in the
        // scan code.
        EXPECT_EQ(got.code, c.expected.code);
        EXPECT_EQ(got.scanCode, c.expected.scanCode);
        // Catches a decoder that names the right key but reads one unit too many, which would
        // swallow the next key, or too few, which would leave the tail of a sequence to be read as
        // typed characters.
        EXPECT_EQ(taken, c.taken);
    }
}

}  // namespace
}  // namespace talviron
