#include "savegame/save_bytes.hpp"

#include <algorithm>
#include <array>
#include <cstring>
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
    // Not cleared: a short read clears what it did not fill, below.
    if (!windowBytes_) windowBytes_ = std::make_unique_for_overwrite<std::uint8_t[]>(capacity_);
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
        std::fill(windowBytes_.get() + std::min(got, want), windowBytes_.get() + want, 0);
    }
    windowAt_ = from;
    windowLength_ = want;
}

std::uint8_t SaveBytes::U8Outside(std::int64_t at) {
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

std::int64_t SaveBytes::FindU32(std::int64_t at, std::int64_t to, std::int64_t stride,
                                std::uint32_t value) {
    // memchr finds the candidates by the value's highest nonzero byte.
    int key = 3;
    while (key > 0 && ((value >> (8 * key)) & 0xff) == 0) --key;
    const auto keyByte = static_cast<std::uint8_t>(value >> (8 * key));
    while (at < to) {
        if (at < 0 || at + 4 > size_) {
            if (U32(at) == value) return at;
            at += stride;
            continue;
        }
        Hold(at, 4);
        const std::span<const std::uint8_t> held(windowBytes_.get(), windowLength_);
        // Every offset whose four bytes are all in the window.
        const std::int64_t last =
            std::min(to, windowAt_ + static_cast<std::int64_t>(windowLength_) - 3);
        while (at < last) {
            const auto* found = static_cast<const std::uint8_t*>(
                std::memchr(held.data() + (at - windowAt_) + key, keyByte,
                            static_cast<std::size_t>(last - at)));
            std::int64_t next = found == nullptr ? last : windowAt_ + (found - held.data()) - key;
            // The first offset of the steps at or after it.
            at += (next - at + stride - 1) / stride * stride;
            if (at >= last) break;
            if (LittleU32(held, static_cast<std::size_t>(at - windowAt_)) == value) return at;
            at += stride;
        }
    }
    return to;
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
