/*
 * Walks raw bytes one UTF-8 sequence at a time and writes them in a form a terminal prints without
 * acting on. Utf8Length judges a single position, and both the whole-text check and the escaping
 * step forward by its result, so they agree on what is valid. A length of 0 ends the check, while
 * the escaping turns that one byte into \xNN and goes on.
 */
#include "session/shown_names.hpp"

#include <cstdint>
#include <cstdio>

namespace talviron {
namespace {

void AppendEscape(std::string& out, std::uint8_t byte) {
    char buffer[5];
    std::snprintf(buffer, sizeof buffer, "\\x%02x", byte);
    out += buffer;
}

}  // namespace

std::size_t Utf8Length(std::string_view text, std::size_t i) {
    auto byte = static_cast<std::uint8_t>(text[i]);
    std::size_t length = byte < 0x80                    ? 1
                         : byte >= 0xC2 && byte <= 0xDF ? 2
                         : byte >= 0xE0 && byte <= 0xEF ? 3
                         : byte >= 0xF0 && byte <= 0xF4 ? 4
                                                        : 0;
    // The size test comes before the loop reads text[i + k]: a sequence cut off by the end of the
    // text counts as invalid.
    if (length == 0 || i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((static_cast<std::uint8_t>(text[i + k]) & 0xC0) != 0x80) return 0;
    }
    auto second = static_cast<std::uint8_t>(length > 1 ? text[i + 1] : 0);
    // Overlong forms, surrogates, beyond U+10FFFF.
    if ((byte == 0xE0 && second < 0xA0) || (byte == 0xED && second > 0x9F) ||
        (byte == 0xF0 && second < 0x90) || (byte == 0xF4 && second > 0x8F)) {
        return 0;
    }
    return length;
}

bool IsValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = Utf8Length(text, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::string EscapedName(std::string_view name) {
    std::string out;
    for (std::size_t i = 0; i < name.size();) {
        auto byte = static_cast<std::uint8_t>(name[i]);
        std::size_t length = Utf8Length(name, i);
        // The C1 controls (U+0080-U+009F) are escaped as the C0 ones are.
        bool c1 = byte == 0xC2 && length == 2 && static_cast<std::uint8_t>(name[i + 1]) < 0xA0;
        if (length == 0 || byte < 0x20 || byte == 0x7F || c1) {
            AppendEscape(out, byte);
            // One byte is taken even for a two-byte C1 control: C2 85 gives \xc2, then 85, which
            // cannot start a sequence, gives \x85.
            ++i;
        } else {
            out.append(name.substr(i, length));
            i += length;
        }
    }
    return out;
}

}  // namespace talviron
