#pragma once

// Turns what the terminal sends into the program's keys, apart from the
// terminal: the terminal console matches the sequences its terminal
// description names to TerminalKey and feeds the rest as characters, so the
// decoding can be tested as a table.

#include <functional>
#include <optional>

#include "screen/console.hpp"

namespace talviron {

// The keys the terminal console finds by the terminal description.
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
    Other,  // any other key the description names
};

// One unit of input: a character (value), or a key the description names.
struct KeyInput {
    std::optional<TerminalKey> key;
    char32_t value = 0;

    static KeyInput Char(char32_t c) { return {std::nullopt, c}; }
    static KeyInput Key(TerminalKey k) { return {k, 0}; }
};

// The input that has already arrived after the first unit, one at a time;
// nothing when there is no more for now.
using MoreInput = std::function<std::optional<KeyInput>()>;

// The key that begins with first. An escape sequence the description lacks
// (for instance the cursor keys of a terminal that ignores keypad-transmit
// mode, ESC [ A) is read whole from more; an Escape that nothing follows is
// the Escape key.
KeyPress DecodeKey(KeyInput first, const MoreInput& more);

}  // namespace talviron
