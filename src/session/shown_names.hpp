#pragma once

// File names and command-line arguments come from the user's shell and may
// hold any byte: shown as they are, an escape sequence in one would set the
// terminal's title or worse. These give the form every output shows them in.

#include <cstddef>
#include <string>
#include <string_view>

namespace talviron {

// The name with each control byte (0-31, 127, and U+0080-U+009F written in
// UTF-8) and each byte that is not part of valid UTF-8 as \xNN; the rest,
// valid UTF-8 included, as it is.
// Texts the program makes up around a name are printable ASCII: a whole
// message holding names may be given too.
std::string EscapedName(std::string_view name);

// The length of the valid UTF-8 sequence at text[i] (i < text.size()), or 0
// where there is none: strict, no overlong forms, no surrogates, nothing
// beyond U+10FFFF.
std::size_t Utf8Length(std::string_view text, std::size_t i);
bool IsValidUtf8(std::string_view text);

}  // namespace talviron
