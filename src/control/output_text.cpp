/*
 * Turns raw bytes into UTF-8 or JSON text, one byte at a time. Savegame bytes outside printable
 * ASCII are looked up with GlyphOf, while file names are not. The converters do not stop at a zero
 * byte; UpToZero does that cut.
 */
#include "control/output_text.hpp"

#include <cstdint>
#include <cstdio>

#include "screen/glyphs.hpp"
#include "session/shown_names.hpp"

namespace talviron {
namespace {

// Writes one to three bytes, so c must not exceed 0xFFFF: 0x263A becomes E2 98 BA.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

bool IsPlainAscii(std::uint8_t byte) {
    return byte >= 0x20 && byte < 0x7F;
}

void AppendUnicodeEscape(std::string& out, char32_t c) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(c));
    out += buffer;
}

}  // namespace

// Without a zero byte, find gives npos and substr keeps the whole text.
std::string_view UpToZero(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

std::string AsGlyphs(std::string_view bytes) {
    std::string out;
    for (char ch : bytes) {
        auto byte = static_cast<std::uint8_t>(ch);
        if (IsPlainAscii(byte)) {
            out.push_back(ch);
        } else {
            AppendUtf8(out, GlyphOf(byte));
        }
    }
    return out;
}

std::string JsonSavegameText(std::string_view bytes) {
    std::string out = "\"";
    for (char ch : bytes) {
        auto byte = static_cast<std::uint8_t>(ch);
        // Both characters are printable ASCII too, so they must be caught before that test.
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (IsPlainAscii(byte)) {
            out += ch;
        } else {
            AppendUnicodeEscape(out, GlyphOf(byte));
        }
    }
    return out + "\"";
}

std::string JsonFileName(std::string_view name) {
    const bool utf8 = IsValidUtf8(name);
    std::string out = "\"";
    for (char ch : name) {
        auto byte = static_cast<std::uint8_t>(ch);
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (byte < 0x20 || byte == 0x7F || (byte >= 0x80 && !utf8)) {
            AppendUnicodeEscape(out, byte);
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

}  // namespace talviron
