#pragma once

// A map's geometry as the game reads it from the WAD, and the BSP walk the
// game uses to find the sector a point lies in (R_PointInSubsector): from
// the root node down to a subsector, whose first seg's side names the
// sector.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "savegame/wad_file.hpp"

namespace talviron {

struct MapThing {
    std::int16_t x, y, angle, type, flags;
};

struct MapNode {
    std::int32_t x, y, dx, dy;  // the partition line, in 16.16 fixed point
    std::uint16_t children[2];  // right (front), left (back); 0x8000: a subsector
};

struct MapData {
    std::vector<MapThing> things;
    std::vector<MapNode> nodes;
    // The sector of each subsector, by way of its first seg, the seg's
    // linedef and the side of it the seg runs along.
    std::vector<std::size_t> subsectorSector;
    // Each sector's floor and ceiling height in the WAD, in map units, and
    // its special.
    std::vector<std::int16_t> floors, ceilings;
    std::vector<std::uint16_t> sectorSpecials;
    // How many linedefs, and how many sides they have (a side of 0xffff is
    // none): with the sectors, what the save's world holds one record of.
    std::size_t lines = 0, linedSides = 0;
};

// The map's lumps by name, as the game takes them: the lumps right after the
// marker, in the order THINGS, LINEDEFS, SIDEDEFS, VERTEXES, SEGS, SSECTORS,
// NODES, SECTORS.
struct MapLumps {
    std::span<const std::uint8_t> things, linedefs, sidedefs, segs, subsectors, nodes, sectors;
};

// Every count and index checked: a failure says which lump is wrong.
Result<MapData> ParseMap(const MapLumps& lumps);

// The map of that name in the WADs (the last WAD that has it).
Result<MapData> LoadMap(const WadSet& wads, const std::string& mapName);

// What the world's records in a save follow: the numbers of the map's
// sectors and lines, and of the sides its lines have (a line without a
// back side has one).
struct MapCounts {
    std::int64_t sectors = 0, lines = 0, sides = 0;
    // The blocks of the blockmap the game builds (width times height): from
    // the BLOCKMAP lump, or, where the game makes its own (no lump, or one of
    // 64Ki values or more), from the vertices' bounds.
    std::int64_t blocks = 0;
    // A BEHAVIOR lump after the map's others: the map's scripts (a Hexen-
    // format map), which script thinkers run.
    bool scripts = false;
};
Result<MapCounts> CountMap(const WadSet& wads, const std::string& mapName);

// "MAP07" in a DOOM II game, "E2M7" otherwise; commercial when the first
// WAD (the IWAD) has a MAP01.
std::string MapLumpName(const WadSet& wads, int episode, int map);

// The WADs' names for messages: "freedoom1.wad", or "doom2.wad and mymap.wad".
std::string WadNamesText(const WadSet& wads);

// The sector the point (16.16 fixed point) lies in, by the game's own walk.
// The map's data has been checked: every walk ends in a sector.
std::size_t SectorAt(const MapData& map, std::int32_t x, std::int32_t y);

// Where player (0-3) starts: the last thing of type player + 1, as the game
// spawns the body at the last and the earlier ones become dolls.
std::optional<MapThing> PlayerStart(const MapData& map, int player);

// A thing's angle as the game turns it into a body's: whole eighths of a
// turn, as a 32-bit fraction of a turn.
std::uint32_t StartAngle(const MapThing& start);

}  // namespace talviron
