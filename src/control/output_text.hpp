#pragma once

// Texts of the savegame and file names, made safe for a terminal or JSON.

#include <string>
#include <string_view>

namespace talviron {

// A text of the savegame up to its zero byte.
std::string_view UpToZero(std::string_view text);

// As the screen shows it: control bytes and bytes from 0x80 up as their PC
// glyphs in UTF-8, so no byte of the savegame reaches the terminal as a
// control.
std::string AsGlyphs(std::string_view bytes);

// A savegame text as a JSON string of ASCII only: every byte that is not
// printable ASCII is the \u escape of its PC glyph.
std::string JsonSavegameText(std::string_view bytes);

// The file name as given: controls escaped as \u00XX; other bytes kept when
// the name is UTF-8, else read as Latin-1, so the output is always valid JSON.
std::string JsonFileName(std::string_view name);

}  // namespace talviron
