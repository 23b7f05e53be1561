#pragma once

#include <cstdint>
#include <optional>

namespace talviron {

// The glyph the PC character set (code page 437) shows for a byte. Byte 0 is
// a blank cell. Control bytes have glyphs too, so no byte of a savegame ever
// reaches the terminal as a control character.
char32_t GlyphOf(std::uint8_t byte);

// A printable ASCII character standing in for the glyph, for terminals
// without UTF-8.
char AsciiStandIn(std::uint8_t byte);

// The byte whose glyph is ch, for characters typed at an answer prompt.
std::optional<std::uint8_t> ByteOfGlyph(char32_t ch);

}  // namespace talviron
