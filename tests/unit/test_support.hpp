#pragma once

// Small helpers shared by the unit tests: temp savegames, byte images, key
// scripts.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/bytes.hpp"
#include "support/temp_dir.hpp"

namespace talviron::unit {

using support::Image;

// Bytes to put at a file position.
struct Bytes {
    std::int64_t at;
    std::vector<std::uint8_t> values;
};

// Saves made here hold the version text of a classic release at 24 (when
// they are long enough), so the program reads and edits them with the
// classic layout.
constexpr std::string_view ClassicVersion = "version 105";

// size zero bytes with the given bytes set.
Image MakeImage(std::size_t size, const std::vector<Bytes>& set = {});
void SetBytes(Image& image, const Bytes& bytes);
// Each byte differs from its neighbours, so a stray write anywhere shows. The
// description and version are plain text: drawn, a byte such as 7 or 10
// there would ring the bell or move the cursor.
Image PatternImage(std::size_t size);

// A savegame of size bytes named name in dir; returns its path.
std::string MakeSave(const support::TempDir& dir, const std::string& name, std::size_t size,
                     const std::vector<Bytes>& set = {});

// Enough bytes for all four players' records of the classic layout.
constexpr std::size_t SaveSize = 1254;

// What M writes into the record of the player whose record starts offset
// bytes after the first player's.
std::vector<Bytes> MaxWrites(int offset);

// Keys that move the field menu's marker from the first stop to row.
std::string DownsTo(int row);
// C, to row, Space, the answer, Enter, Escape: one whole edit from the prompt.
std::string EditKeys(int row, const std::string& answer);

}  // namespace talviron::unit
