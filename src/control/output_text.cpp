#include "control/output_text.hpp"

#include <cstdint>
#include <cstdio>

#include "screen/glyphs.hpp"

namespace talviron {
namespace {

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

// Strict UTF-8: no overlong forms, no surrogates, nothing beyond U+10FFFF.
bool IsValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        auto byte = static_cast<std::uint8_t>(text[i]);
        std::size_t length = byte < 0x80                    ? 1
                             : byte >= 0xC2 && byte <= 0xDF ? 2
                             : byte >= 0xE0 && byte <= 0xEF ? 3
                             : byte >= 0xF0 && byte <= 0xF4 ? 4
                                                            : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<std::uint8_t>(text[i + k]) & 0xC0) != 0x80) return false;
        }
        auto second = static_cast<std::uint8_t>(length > 1 ? text[i + 1] : 0);
        if ((byte == 0xE0 && second < 0xA0) || (byte == 0xED && second > 0x9F) ||
            (byte == 0xF0 && second < 0x90) || (byte == 0xF4 && second > 0x8F)) {
            return false;
        }
        i += length;
    }
    return true;
}

}  // namespace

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
