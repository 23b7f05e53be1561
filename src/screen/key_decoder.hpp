#pragma once

// Turns what the terminal sends into the program's keys, apart from curses:
// the terminal console maps curses' own key numbers to TerminalKey and feeds
// the rest as characters, so the decoding can be tested as a table.

#include <functional>
#include <optional>

#include "screen/console.hpp"

namespace talviron {

// The keys curses decodes itself from the terminal description.
enum class TerminalKey {
    Up,
    Down,
    Left,
    Right,
    Home,
    End,
    PageUp,
    PageDown,
    Insert,
    Delete,
    Enter,
    Backspace,
    F1,  // F1 to F12 in order
    F12 = F1 + 11,
    Other,  // any other key curses knows
};

// One unit of input: a character (value), or a key curses has decoded.
struct KeyInput {
    std::optional<TerminalKey> key;
    char32_t value = 0;

    static KeyInput Char(char32_t c) { return {std::nullopt, c}; }
    static KeyInput Key(TerminalKey k) { return {k, 0}; }
};

// The input that has already arrived after the first unit, one at a time;
// nothing when there is no more for now.
using MoreInput = std::function<std::optional<KeyInput>()>;

// The key that begins with first. An escape sequence curses does not know
// (for instance the cursor keys of a terminal that ignores keypad-transmit
// mode, ESC [ A) is read whole from more; an Escape that nothing follows is
// the Escape key.
KeyPress DecodeKey(KeyInput first, const MoreInput& more);

}  // namespace talviron
