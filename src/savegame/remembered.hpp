#pragma once

// What is found by searching the file (its end marker, the map objects that
// name the players) is found once for each content generation of the file
// and remembered: found again when the file is replaced or written by
// another program, never from reads that failed.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "savegame/save_file.hpp"

namespace talviron {

// Slots: how many keys are kept at once (the oldest gives way), for a search
// asked with a few keys in turn for one file.
template <class Key, class Value, std::size_t Slots = 1>
class Remembered {
  public:
    template <class Find>
    Value Get(SaveFile& file, const Key& key, Find find) {
        const std::uint64_t serial = file.Serial();
        const std::uint64_t generation = file.ContentGeneration();
        for (Slot& slot : slots_) {
            if (slot.value && slot.serial == serial && slot.generation == generation &&
                slot.key == key) {
                return *slot.value;
            }
        }
        const std::uint64_t failures = file.Failures();
        Value value = find();
        Slot& slot = slots_[next_];
        // A search that found the file changed under it, or could not read
        // it, is not kept.
        if (file.Failures() == failures && file.ContentGeneration() == generation) {
            slot = {serial, generation, key, value};
            next_ = (next_ + 1) % Slots;
        }
        return value;
    }

  private:
    struct Slot {
        std::uint64_t serial = 0;
        std::uint64_t generation = 0;
        Key key{};
        std::optional<Value> value;
    };
    std::array<Slot, Slots> slots_{};
    std::size_t next_ = 0;
};

}  // namespace talviron
