#include "savegame/save_bytes.hpp"

#include <algorithm>
#include <array>
#include <span>

#include "savegame/little_endian.hpp"

namespace talviron {
namespace {

// The file's blocks are 4 KiB; a window of 16 of them is one read through
// the file's block cache (which keeps 64) and small beside any limit.
constexpr std::int64_t Block = 4096;
constexpr std::int64_t Window = 16 * Block;

}  // namespace

SaveBytes::SaveBytes(SaveFile& file, std::int64_t size)
    : file_(file),
      size_(std::max<std::int64_t>(size, 0)),
      capacity_(static_cast<std::size_t>(std::min(Window, (size_ + Block - 1) / Block * Block))) {}

void SaveBytes::Hold(std::int64_t at, std::size_t length) {
    const auto end = at + static_cast<std::int64_t>(length);
    if (windowLength_ > 0 && at >= windowAt_ &&
        end <= windowAt_ + static_cast<std::int64_t>(windowLength_)) {
        return;
    }
    if (!windowBytes_) windowBytes_ = std::make_unique<std::uint8_t[]>(capacity_);
    const auto capacity = static_cast<std::int64_t>(capacity_);
    // Whole blocks; a walk going back through the file (a marker looked
    // for from the end) gets the blocks before, one going on those after.
    std::int64_t from = at / Block * Block;
    if (windowLength_ > 0 && at < windowAt_) {
        from = std::max<std::int64_t>(0, (end + Block - 1) / Block * Block - capacity);
    }
    const auto want = static_cast<std::size_t>(std::clamp<std::int64_t>(size_ - from, 0, capacity));
    std::size_t got = 0;
    if (!file_.Read(from, std::span(windowBytes_.get(), want), &got) || got != want) {
        failed_ = true;
    }
    windowAt_ = from;
    windowLength_ = want;
}

std::uint8_t SaveBytes::U8(std::int64_t at) {
    if (at < 0 || at >= size_) return 0;
    Hold(at, 1);
    return Held(at);
}

std::uint32_t SaveBytes::U32Outside(std::int64_t at) {
    if (at < 0 || at + 4 > size_) {
        std::array<std::uint8_t, 4> b{U8(at), U8(at + 1), U8(at + 2), U8(at + 3)};
        return LittleU32(b);
    }
    Hold(at, 4);
    return LittleU32(std::span(windowBytes_.get(), windowLength_),
                     static_cast<std::size_t>(at - windowAt_));
}

std::int32_t SaveBytes::I32(std::int64_t at) {
    return static_cast<std::int32_t>(U32(at));
}

std::int16_t SaveBytes::I16(std::int64_t at) {
    std::array<std::uint8_t, 2> b{U8(at), U8(at + 1)};
    return LittleI16(b);
}

std::string SaveBytes::Text(std::int64_t at, std::size_t length) {
    std::string text;
    for (std::int64_t p = std::max<std::int64_t>(at, 0);
         p < size_ && p < at + static_cast<std::int64_t>(length); ++p) {
        text.push_back(static_cast<char>(U8(p)));
    }
    return text;
}

}  // namespace talviron
