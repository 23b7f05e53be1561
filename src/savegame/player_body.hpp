#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "savegame/save_file.hpp"

namespace talviron {

// The file position of the health of player's body, the map object of type
// player whose player number is player + 1. The map objects are found where
// the chain of thinkers and then the chain of specials, started at the
// earliest offset at or after recordsEnd, parse exactly onto the end marker,
// the file's last byte.
std::optional<std::size_t> FindBodyHealth(std::span<const std::uint8_t> file,
                                          std::size_t recordsEnd, int player);

// Reads the whole file and finds the body's health; null when the file is
// not a clean 1.9 savegame or is too large to be one.
std::optional<std::int64_t> LocateBodyHealth(SaveFile& file, std::int64_t recordsEnd, int player);

}  // namespace talviron
