/*
 * Moves savegame bytes between disk and memory and edits them there. Files go through in one
 * piece, while numbers are taken apart and put together a byte at a time, lowest byte first, so
 * the host's byte order plays no part. The get and put functions index with at(), so a position
 * outside the image ends in std::out_of_range; a negative one does too, as the cast turns it into
 * a huge size_t.
 */
#include "support/bytes.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace talviron::support {

Image ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return Image(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::filesystem::path& path, const Image& image) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // A failed open needs no test of its own: writing to a stream that did not open leaves it in
    // error, which the check below sees.
    out.write(reinterpret_cast<const char*>(image.data()),
              static_cast<std::streamsize>(image.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

void PutBytes(Image& image, std::int64_t at, const std::vector<std::uint8_t>& values) {
    // Values go in one by one, so when the last ones do not fit, those before them have already
    // changed the image.
    for (std::size_t i = 0; i < values.size(); ++i)
        image.at(static_cast<std::size_t>(at) + i) = values[i];
}

std::uint32_t GetLE(const Image& image, std::int64_t at, int width) {
    if (width < 1 || width > 4) throw std::invalid_argument("width " + std::to_string(width));
    std::uint32_t value = 0;
    // Starts at the highest byte: 34 12 with width 2 gives 0x12, then 0x12 << 8 | 0x34 = 0x1234.
    for (int i = width - 1; i >= 0; --i)
        value = value << 8 | image.at(static_cast<std::size_t>(at + i));
    return value;
}

void PutLE(Image& image, std::int64_t at, int width, std::uint32_t value) {
    if (width < 1 || width > 4) throw std::invalid_argument("width " + std::to_string(width));
    for (int i = 0; i < width; ++i)
        image.at(static_cast<std::size_t>(at + i)) = static_cast<std::uint8_t>(value >> (8 * i));
}

std::vector<std::int64_t> Differences(const Image& a, const Image& b) {
    std::vector<std::int64_t> positions;
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        // The size tests come first, so neither image is indexed past its end. Images of 3 and 5
        // bytes that agree in the first 3 give 3 and 4.
        if (i >= a.size() || i >= b.size() || a[i] != b[i])
            positions.push_back(static_cast<std::int64_t>(i));
    }
    return positions;
}

}  // namespace talviron::support
