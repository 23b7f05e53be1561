/*
 * Fetches small pieces of a save file at absolute positions and tells missing bytes apart from
 * zeros. The numeric reads need their full byte count and give null otherwise, while text may come
 * back shorter. The search for a zero byte goes through the file in chunks, so its memory use does
 * not grow with the limit.
 */
#include "savegame/file_reads.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "savegame/little_endian.hpp"

namespace talviron {

std::optional<std::uint8_t> ReadU8(SaveFile& file, std::int64_t at) {
    std::array<std::uint8_t, 1> b{};
    std::size_t got = 0;
    // Read can succeed with fewer bytes than asked for, so the count is checked as well.
    if (at < 0 || !file.Read(at, b, &got) || got != b.size()) return std::nullopt;
    return b[0];
}

std::optional<std::uint32_t> ReadU32(SaveFile& file, std::int64_t at) {
    std::array<std::uint8_t, 4> b{};
    std::size_t got = 0;
    if (at < 0 || !file.Read(at, b, &got) || got != b.size()) return std::nullopt;
    return LittleU32(b);
}

std::optional<std::int32_t> ReadI32(SaveFile& file, std::int64_t at) {
    auto u = ReadU32(file, at);
    if (!u) return std::nullopt;
    return static_cast<std::int32_t>(*u);
}

std::string ReadString(SaveFile& file, std::int64_t at, std::size_t length) {
    std::vector<std::uint8_t> bytes(length);
    std::size_t got = 0;
    // Zero bytes inside the text are kept; a negative position gives an empty string.
    if (at < 0 || !file.Read(at, bytes, &got)) return {};
    return std::string(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(got));
}

std::optional<std::int64_t> FindZero(SaveFile& file, std::int64_t from, std::size_t limit) {
    constexpr std::size_t Chunk = 512;
    std::array<std::uint8_t, Chunk> bytes{};
    for (std::size_t done = 0; done < limit;) {
        std::size_t want = std::min(Chunk, limit - done);
        std::size_t got = 0;
        if (!file.Read(from + static_cast<std::int64_t>(done), std::span(bytes).first(want),
                       &got)) {
            return std::nullopt;
        }
        auto end = bytes.begin() + static_cast<std::ptrdiff_t>(got);
        auto zero = std::find(bytes.begin(), end, std::uint8_t{0});
        if (zero != end) return from + static_cast<std::int64_t>(done + (zero - bytes.begin()));
        // A short read means the file ended, so no further chunk is tried.
        if (got < want) return std::nullopt;
        done += got;
    }
    return std::nullopt;
}

}  // namespace talviron
