#include "screen/key_decoder.hpp"

#include <string>

#include "screen/glyphs.hpp"

namespace talviron {
namespace {

constexpr KeyPress Extended(int scanCode) {
    return KeyPress{key::Extended, scanCode};
}
constexpr KeyPress UnknownKey = Extended(scan::Unknown);

KeyPress FromTerminalKey(TerminalKey k) {
    switch (k) {
        case TerminalKey::Up:
            return Extended(scan::Up);
        case TerminalKey::Down:
            return Extended(scan::Down);
        case TerminalKey::Left:
            return Extended(scan::Left);
        case TerminalKey::Right:
            return Extended(scan::Right);
        case TerminalKey::Home:
            return Extended(scan::Home);
        case TerminalKey::End:
            return Extended(scan::End);
        case TerminalKey::PageUp:
            return Extended(scan::PageUp);
        case TerminalKey::PageDown:
            return Extended(scan::PageDown);
        case TerminalKey::Insert:
            return Extended(scan::Insert);
        case TerminalKey::Delete:
            return Extended(scan::Delete);
        case TerminalKey::Enter:
            return KeyPress{key::Enter, 0};
        case TerminalKey::Backspace:
            return KeyPress{key::Backspace, 0};
        case TerminalKey::Other:
            return UnknownKey;
        default:
            break;
    }
    int f = static_cast<int>(k) - static_cast<int>(TerminalKey::F1);
    if (f >= 0 && f < 10) return Extended(scan::F1 + f);
    if (f == 10) return Extended(scan::F11);
    if (f == 11) return Extended(scan::F12);
    return UnknownKey;
}

// The final letter of ESC [ x or ESC O x, the same in both cursor-key modes.
std::optional<TerminalKey> CursorLetter(char32_t c) {
    switch (c) {
        case 'A':
            return TerminalKey::Up;
        case 'B':
            return TerminalKey::Down;
        case 'C':
            return TerminalKey::Right;
        case 'D':
            return TerminalKey::Left;
        case 'H':
            return TerminalKey::Home;
        case 'F':
            return TerminalKey::End;
        default:
            return std::nullopt;
    }
}

// The scan code of ESC [ n ~, the VT220's keys and its followers' (xterm,
// rxvt, the Linux console).
std::optional<int> TildeScanCode(const std::string& number) {
    static constexpr struct {
        const char* number;
        int scanCode;
    } Keys[] = {
        {"1", scan::Home},    {"2", scan::Insert},   {"3", scan::Delete},  {"4", scan::End},
        {"5", scan::PageUp},  {"6", scan::PageDown}, {"7", scan::Home},    {"8", scan::End},
        {"11", scan::F1},     {"12", scan::F1 + 1},  {"13", scan::F1 + 2}, {"14", scan::F1 + 3},
        {"15", scan::F1 + 4}, {"17", scan::F1 + 5},  {"18", scan::F1 + 6}, {"19", scan::F1 + 7},
        {"20", scan::F1 + 8}, {"21", scan::F10},     {"23", scan::F11},    {"24", scan::F12},
    };
    for (const auto& k : Keys) {
        if (number == k.number) return k.scanCode;
    }
    return std::nullopt;
}

// After ESC [: parameter and intermediate bytes up to the final byte. Only
// an unmodified key is known (a parameter list such as 1;5 is Ctrl or Alt
// with it, which the program has no use for).
KeyPress DecodeCsi(const MoreInput& more) {
    std::string parameters;
    for (;;) {
        std::optional<KeyInput> next = more();
        if (!next || next->key) return UnknownKey;  // cut short, or a key inside it
        char32_t c = next->value;
        if (c >= 0x40 && c <= 0x7E) {
            if (parameters.empty()) {
                if (auto k = CursorLetter(c)) return FromTerminalKey(*k);
            }
            if (c == '~') {
                if (auto code = TildeScanCode(parameters)) return Extended(*code);
            }
            return UnknownKey;
        }
        if (c < 0x20 || c > 0x3F) return UnknownKey;  // not part of a sequence: dropped with it
        parameters += static_cast<char>(c);
    }
}

// After ESC O: one letter, a cursor key or xterm's F1 to F4 (P Q R S).
KeyPress DecodeSs3(const MoreInput& more) {
    std::optional<KeyInput> next = more();
    if (!next || next->key) return UnknownKey;
    if (auto k = CursorLetter(next->value)) return FromTerminalKey(*k);
    if (next->value >= 'P' && next->value <= 'S') {
        return Extended(scan::F1 + static_cast<int>(next->value - 'P'));
    }
    return UnknownKey;
}

}  // namespace

KeyPress DecodeKey(KeyInput first, const MoreInput& more) {
    if (first.key) return FromTerminalKey(*first.key);
    char32_t ch = first.value;
    if (ch == 27) {
        // Escape alone, or the start of an Alt combination or of a sequence
        // that the terminal description does not know: the rest has already
        // arrived if it is one.
        std::optional<KeyInput> next = more();
        if (!next) return KeyPress{key::Escape, 0};
        if (!next->key && next->value == '[') return DecodeCsi(more);
        if (!next->key && next->value == 'O') return DecodeSs3(more);
        return UnknownKey;  // Alt and a key
    }
    if (ch == 10 || ch == 13) return KeyPress{key::Enter, 0};
    if (ch == 127 || ch == 8) return KeyPress{key::Backspace, 0};
    if (ch < 0x80) return KeyPress{static_cast<int>(ch), 0};
    if (auto byte = ByteOfGlyph(ch)) return KeyPress{*byte, 0};
    return UnknownKey;
}

}  // namespace talviron
