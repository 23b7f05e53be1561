#pragma once

// The properties the fuzz targets check, one function per target, so that the
// same code runs under libFuzzer and, on the saved corpus and every input that
// once failed, in the ordinary tests. Each returns what went wrong, or null.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace talviron::fuzz {

using Input = std::span<const std::uint8_t>;

// Byte 0 picks the prompt kind, byte 1 whether the rest is typed as keys at
// the answer prompt or taken as the answer itself.
std::optional<std::string> CheckAnswer(Input data);

// The bytes become the start of a savegame (description at 0, version text
// at 24), drawn by the status screen; every byte is also placed on its own.
std::optional<std::string> CheckScreen(Input data);

// Bytes 0-1: the savegame's length (mod 8193); byte 2: which file operation
// fails with EIO (0: none); then the savegame, then the keys (at most 256).
std::optional<std::string> CheckSession(Input data);

// The bytes as a WAD file: its directory, every map in it loaded and each
// thing's sector found by the BSP walk; the walk must end in a sector.
std::optional<std::string> CheckWad(Input data);

// The bytes as a savegame, walked by --check: it writes nothing, and each
// problem names an offset within the file, in order.
std::optional<std::string> CheckWalk(Input data);

}  // namespace talviron::fuzz
