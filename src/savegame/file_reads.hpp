#pragma once

// Small reads of the file's own structure, for detection and the body
// search. Each says when the bytes are not there.

#include <cstdint>
#include <optional>
#include <string>

#include "savegame/save_file.hpp"

namespace talviron {

std::optional<std::uint8_t> ReadU8(SaveFile& file, std::int64_t at);
std::optional<std::uint32_t> ReadU32(SaveFile& file, std::int64_t at);
std::optional<std::int32_t> ReadI32(SaveFile& file, std::int64_t at);

// The bytes at..at+length as text (shorter at the end of the file).
std::string ReadString(SaveFile& file, std::int64_t at, std::size_t length);

// The position of the first zero byte at or after from, looking no further
// than limit bytes.
std::optional<std::int64_t> FindZero(SaveFile& file, std::int64_t from, std::size_t limit);

}  // namespace talviron
