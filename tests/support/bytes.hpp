#pragma once

// Savegame bytes in memory and on disk.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace talviron::support {

using Image = std::vector<std::uint8_t>;

// The whole file; throws when it cannot be read.
Image ReadFile(const std::filesystem::path& path);
// The file holds image and nothing else afterwards; throws when it cannot.
void WriteFile(const std::filesystem::path& path, const Image& image);

// values from at on; throws when they do not fit in image.
void PutBytes(Image& image, std::int64_t at, const std::vector<std::uint8_t>& values);

// The width bytes (1 to 4) at at as a little-endian number, and back; both
// throw when the bytes do not fit in image.
std::uint32_t GetLE(const Image& image, std::int64_t at, int width);
void PutLE(Image& image, std::int64_t at, int width, std::uint32_t value);

// The game's numbers are three bytes wide.
inline std::uint32_t Get24(const Image& image, std::int64_t at) {
    return GetLE(image, at, 3);
}
inline void Put24(Image& image, std::int64_t at, std::uint32_t value) {
    PutLE(image, at, 3, value);
}

// The positions where two images differ, and where only one has a byte: an
// expectation that this is empty names each byte that is wrong.
std::vector<std::int64_t> Differences(const Image& a, const Image& b);

}  // namespace talviron::support
