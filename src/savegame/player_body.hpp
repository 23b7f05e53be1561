#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "savegame/layout.hpp"
#include "savegame/save_file.hpp"

namespace talviron {

// The map objects that name each player, found between the players'
// records and the end marker: an object whose class byte is the rule's,
// with a player's radius (16.0), the player type (0) and a player number.
struct PlayerObjects {
    // The last object naming each player: the one the game makes the body.
    std::array<std::optional<std::int64_t>, MaxPlayers> body;
    std::array<int, MaxPlayers> count{};  // more than one: the others are dolls
};

// The largest map holds a few megabytes of map objects; a file far larger
// is no savegame, and is not searched.
constexpr std::int64_t LargestBodySearch = 64 * 1024 * 1024;

// Over bytes held in memory, whose first byte is at file position base.
PlayerObjects FindPlayerObjects(std::span<const std::uint8_t> bytes, std::int64_t base,
                                const BodyRule& rule, std::int64_t from, std::int64_t to);

// Over the file, read a piece at a time: memory does not grow with the file.
// Remembered for the file's content generation.
PlayerObjects FindPlayerObjects(SaveFile& file, const BodyRule& rule, std::int64_t from,
                                std::int64_t to);
// The same, searched afresh.
PlayerObjects SearchPlayerObjects(SaveFile& file, const BodyRule& rule, std::int64_t from,
                                  std::int64_t to);

}  // namespace talviron
