/*
 * Runs a console without a terminal, for scripted use. Type parses a script into a queue of key
 * presses, and NextKey hands them out from the front, so the base class reads them as it would a
 * keyboard's. An empty queue throws ScriptEnded instead of blocking. Mode changes and written
 * lines are recorded, and the cells read back as text.
 */
#include "screen/memory_console.hpp"

#include <cctype>
#include <map>
#include <stdexcept>

namespace talviron {
namespace {

const std::map<std::string, KeyPress, std::less<>>& NamedKeys() {
    static const std::map<std::string, KeyPress, std::less<>> keys = [] {
        std::map<std::string, KeyPress, std::less<>> k{
            {"Up", {key::Extended, scan::Up}},
            {"Down", {key::Extended, scan::Down}},
            {"Left", {key::Extended, scan::Left}},
            {"Right", {key::Extended, scan::Right}},
            {"Home", {key::Extended, scan::Home}},
            {"End", {key::Extended, scan::End}},
            {"PgUp", {key::Extended, scan::PageUp}},
            {"PgDn", {key::Extended, scan::PageDown}},
            {"Ins", {key::Extended, scan::Insert}},
            {"Del", {key::Extended, scan::Delete}},
            {"F11", {key::Extended, scan::F11}},
            {"F12", {key::Extended, scan::F12}},
            {"Esc", {key::Escape, 0}},
            {"Enter", {key::Enter, 0}},
            {"Bs", {key::Backspace, 0}},
            {"Ctrl-C", {key::Break, 0}},
            {"Ctrl-Z", {key::Suspend, 0}},
            {"Nul", {key::Extended, scan::Unknown}},
        };
        // F1 to F10 have consecutive scan codes, so F10 is 59 + 10 - 1 = 68; F11 and F12 lie
        // outside that run and are listed by name above.
        for (int f = 1; f <= 10; ++f)
            k["F" + std::to_string(f)] = {key::Extended, scan::F1 + f - 1};
        for (char c = 'A'; c <= 'Z'; ++c)
            k[std::string("Alt-") + c] = {key::Extended, scan::Unknown};
        return k;
    }();
    return keys;
}

}  // namespace

// Queues keys as it parses, so those before an unclosed brace or unknown name stay queued when it
// throws. A carriage return and line feed pair gives two Enters.
void MemoryConsole::Type(std::string_view script) {
    for (std::size_t i = 0; i < script.size(); ++i) {
        if (script[i] == '{') {
            std::size_t close = script.find('}', i);
            if (close == std::string_view::npos) throw std::invalid_argument("unclosed { in keys");
            auto name = script.substr(i + 1, close - i - 1);
            auto found = NamedKeys().find(name);
            if (found == NamedKeys().end()) {
                throw std::invalid_argument("unknown key {" + std::string(name) + "}");
            }
            keys_.push_back(found->second);
            i = close;
        } else if (script[i] == '\n' || script[i] == '\r') {
            keys_.push_back({key::Enter, 0});
        } else {
            // Without the unsigned cast a byte such as 0x82 could turn into a negative code
            // instead of 130.
            keys_.push_back({static_cast<unsigned char>(script[i]), 0});
        }
    }
}

void MemoryConsole::SetMode(DisplayMode mode) {
    Console::SetMode(mode);
    modes_.push_back(mode);
}

void MemoryConsole::WriteLine(std::string_view text) {
    transcript_.emplace_back(text);
}

void MemoryConsole::WaitForKey() {
    if (keys_.empty()) throw ScriptEnded{};
}

KeyPress MemoryConsole::NextKey() {
    WaitForKey();
    KeyPress press = keys_.front();
    keys_.pop_front();
    return press;
}

std::string MemoryConsole::RowText(int row) const {
    return TextAt(0, row, ScreenColumns);
}

// Stops at the right edge, so the text can be shorter than count.
std::string MemoryConsole::TextAt(int column, int row, int count) const {
    std::string text;
    for (int c = column; c < column + count && c < ScreenColumns; ++c) {
        text.push_back(static_cast<char>(Screen().At(c, row).glyph));
    }
    return text;
}

}  // namespace talviron
