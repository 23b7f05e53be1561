#pragma once

// The save's bytes as a walk reads them: through the file's own block
// reads, one window at a time, so a walk costs the bytes it looks at and
// never holds the file, however large.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "savegame/little_endian.hpp"
#include "savegame/save_file.hpp"

namespace talviron {

class SaveBytes {
  public:
    // The file's first `size` bytes (its size as the command found it, or
    // less: the walk then sees the file end there).
    SaveBytes(SaveFile& file, std::int64_t size);
    SaveBytes(const SaveBytes&) = delete;
    SaveBytes& operator=(const SaveBytes&) = delete;

    std::int64_t Size() const { return size_; }

    // Little-endian values at a byte offset; bytes outside 0..Size() read
    // as 0, as do bytes whose read failed (see Failed).
    std::uint8_t U8(std::int64_t at) {
        // In the window: no call (a marker looked for byte by byte).
        if (auto i = static_cast<std::uint64_t>(at - windowAt_); i < windowLength_) {
            return windowBytes_[i];
        }
        return U8Outside(at);
    }
    std::int16_t I16(std::int64_t at);
    std::uint32_t U32(std::int64_t at) {
        // In the window: no call (the search for a player's body reads a
        // value at every offset of the file).
        if (auto i = static_cast<std::uint64_t>(at - windowAt_);
            i < windowLength_ && windowLength_ - i >= 4) {
            return LittleU32(std::span<const std::uint8_t>(windowBytes_.get() + i, 4));
        }
        return U32Outside(at);
    }
    std::int32_t I32(std::int64_t at);

    // The first offset from `at` on, in steps of `stride` (> 0), below
    // `to`, whose U32 is `value`; `to` when there is none. A search over
    // the whole file, with no call per offset.
    std::int64_t FindU32(std::int64_t at, std::int64_t to, std::int64_t stride,
                         std::uint32_t value);

    // The bytes at..at+length as text, shorter where Size() ends.
    std::string Text(std::int64_t at, std::size_t length);

    // Whether a read failed, or found the file shorter than Size(): what
    // was walked then is not the file.
    bool Failed() const { return failed_; }

  private:
    // The window holds at..at+length (within the file) after it.
    void Hold(std::int64_t at, std::size_t length);
    std::uint8_t U8Outside(std::int64_t at);
    std::uint32_t U32Outside(std::int64_t at);
    std::uint8_t Held(std::int64_t at) const {
        return windowBytes_[static_cast<std::size_t>(at - windowAt_)];
    }

    SaveFile& file_;
    std::int64_t size_;
    std::size_t capacity_;
    std::unique_ptr<std::uint8_t[]> windowBytes_;
    std::int64_t windowAt_ = 0;
    std::size_t windowLength_ = 0;
    bool failed_ = false;
};

}  // namespace talviron
