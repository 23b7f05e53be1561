/*
 * Translates between savegame bytes and code page 437 characters through one table indexed by the
 * byte.
 */
#include "screen/glyphs.hpp"

#include <string_view>

namespace talviron {
namespace {

constexpr std::u32string_view Cp437 =
    U" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
    U" !\"#$%&'()*+,-./0123456789:;<=>?"
    U"@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"
    U"`abcdefghijklmnopqrstuvwxyz{|}~⌂"
    U"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
    U"áíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
    U"└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    U"αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";

// GlyphOf indexes the table unchecked with values up to 255.
static_assert(Cp437.size() == 256);

}  // namespace

char32_t GlyphOf(std::uint8_t byte) {
    return Cp437[byte];
}

char AsciiStandIn(std::uint8_t byte) {
    if (byte == 0) return ' ';
    if (byte >= 0x20 && byte < 0x7F) return static_cast<char>(byte);
    return '?';
}

// Glyphs of the control bytes, such as ☺, give null, so typed text cannot yield a control code; é
// gives 0x82.
std::optional<std::uint8_t> ByteOfGlyph(char32_t ch) {
    if (ch >= 0x20 && ch < 0x7F) return static_cast<std::uint8_t>(ch);
    for (int b = 0x80; b < 0x100; ++b) {
        if (Cp437[static_cast<std::size_t>(b)] == ch) return static_cast<std::uint8_t>(b);
    }
    return std::nullopt;
}

}  // namespace talviron
