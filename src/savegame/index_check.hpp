#pragma once

// The indices a format's loader turns into entries of the game's tables or
// into pointers without a check of its own (a map object's state and type,
// the objects it follows, a special's sector and line, a weapon sprite's
// state), judged as the loader would use them: against the engine's tables
// (the format's CheckRules) and, with the map, its counts of sectors and
// lines.

#include <cstdint>
#include <optional>
#include <string>

#include "savegame/check_finding.hpp"
#include "savegame/layout.hpp"
#include "savegame/map_geometry.hpp"
#include "savegame/save_bytes.hpp"
#include "savegame/thinker_walk.hpp"

namespace talviron {

struct IndexScope {
    const Layout& layout;
    std::optional<MapCounts> map;  // null: only what no map could make sound
    std::string mapName;
};

// Every map object and special the walk found.
void CheckThinkerIndices(SaveBytes& file, const ThinkerWalk& walk, const IndexScope& scope,
                         Findings& out);

// The record of `who` starting at record.
void CheckRecordIndices(SaveBytes& file, std::int64_t record, const std::string& who,
                        const IndexScope& scope, Findings& out);

}  // namespace talviron
