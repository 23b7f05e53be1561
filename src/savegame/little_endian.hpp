#pragma once

// DOOM's files keep their numbers little-endian, whatever the machine: the
// one place a number is put together from its bytes.

#include <cstddef>
#include <cstdint>
#include <span>

namespace talviron {

constexpr std::uint16_t LittleU16(std::span<const std::uint8_t> b, std::size_t at = 0) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

constexpr std::int16_t LittleI16(std::span<const std::uint8_t> b, std::size_t at = 0) {
    return static_cast<std::int16_t>(LittleU16(b, at));
}

constexpr std::uint32_t LittleU32(std::span<const std::uint8_t> b, std::size_t at = 0) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t{b[at + 3]} << 24;
}

constexpr std::int32_t LittleI32(std::span<const std::uint8_t> b, std::size_t at = 0) {
    return static_cast<std::int32_t>(LittleU32(b, at));
}

}  // namespace talviron
