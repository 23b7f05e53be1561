#pragma once

// What is found by searching the file (its end marker, the map objects that
// name the players) is found once for each content generation of the file
// and remembered: found again when the file is replaced or written by
// another program, never from reads that failed.

#include <cstdint>
#include <optional>
#include <utility>

#include "savegame/save_file.hpp"

namespace talviron {

template <class Key, class Value>
class Remembered {
  public:
    template <class Find>
    Value Get(SaveFile& file, const Key& key, Find find) {
        const std::uint64_t serial = file.Serial();
        const std::uint64_t generation = file.ContentGeneration();
        if (value_ && serial_ == serial && generation_ == generation && key_ == key) {
            return *value_;
        }
        const std::uint64_t failures = file.Failures();
        Value value = find();
        // A search that found the file changed under it, or could not read
        // it, is not kept.
        if (file.Failures() == failures && file.ContentGeneration() == generation) {
            serial_ = serial;
            generation_ = generation;
            key_ = key;
            value_ = value;
        } else {
            value_.reset();
        }
        return value;
    }

  private:
    std::uint64_t serial_ = 0;
    std::uint64_t generation_ = 0;
    Key key_{};
    std::optional<Value> value_;
};

}  // namespace talviron
