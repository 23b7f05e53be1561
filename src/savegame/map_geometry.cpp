/*
 * Reads a map out of the WADs and answers questions about its shape: how many sectors, lines and
 * sides it has, which sector a point lies in, and where and how a player starts. LoadMap finds a
 * map's lumps by their order after its marker and hands them to ParseMap, which checks the links
 * it follows between records and resolves each subsector to its sector once. SectorAt then walks
 * those nodes without further checks, so it relies on a map that ParseMap accepted. CountMap is a
 * lighter path that takes only sizes and counts, and leaves segs, subsectors and nodes unread.
 * Failures come back as a reason worded to follow the map's name.
 */
#include "savegame/map_geometry.hpp"

#include <algorithm>
#include <array>
#include <cstdio>

#include "savegame/little_endian.hpp"

namespace talviron {
namespace {

// The sizes in bytes of the records as the lumps store them; the offsets added to a record's start
// further down count within these.
constexpr std::size_t ThingSize = 10;
constexpr std::size_t LinedefSize = 14;
constexpr std::size_t SidedefSize = 30;
constexpr std::size_t SegSize = 12;
constexpr std::size_t SubsectorSize = 4;
constexpr std::size_t NodeSize = 28;
constexpr std::size_t SectorSize = 26;
// Set in a node's child when it names a subsector and not another node: 0x8003 is subsector 3,
// 0x0003 is node 3.
constexpr std::uint16_t SubsectorBit = 0x8000;
constexpr std::uint16_t NoSide = 0xffff;
// An eighth of a full turn, 45 degrees, where the whole 32-bit range is one turn.
constexpr std::uint32_t Eighth = 0x20000000;

// The game's 32-bit arithmetic, which wraps.
std::int32_t Wrap(std::int64_t value) {
    // The way through unsigned keeps the low 32 bits: 0x80000000 becomes -0x80000000.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// Multiplies 16.16 fixed-point numbers. The product is made in 64 bits so its high part survives
// until the shift: 1.5 times 2 is 0x18000 * 0x20000 >> 16 = 0x30000, which is 3.
std::int32_t FixedMul(std::int32_t a, std::int32_t b) {
    return Wrap((std::int64_t{a} * b) >> 16);
}

// R_PointOnSide: 0 for the front (right) side, 1 for the back.
int PointOnSide(std::int32_t x, std::int32_t y, const MapNode& node) {
    // A vertical or horizontal line needs one comparison and the line's direction. A point exactly
    // on it counts with the lower coordinate, so the <= must stay as it is to agree with the game
    // at the edges.
    if (node.dx == 0) return x <= node.x ? node.dy > 0 : node.dy < 0;
    if (node.dy == 0) return y <= node.y ? node.dx < 0 : node.dx > 0;
    std::int32_t dx = Wrap(std::int64_t{x} - node.x);
    std::int32_t dy = Wrap(std::int64_t{y} - node.y);
    // The game decides by the sign bits first, where they settle it.
    if ((static_cast<std::uint32_t>(node.dy ^ node.dx ^ dx ^ dy) & 0x80000000u) != 0) {
        // The two products compared below have opposite signs here, so the sign of the first
        // settles it. For a line running (64, 64) and a point at (-10, 10) from its start, node.dy
        // ^ dx is negative: the back.
        return (static_cast<std::uint32_t>(node.dy ^ dx) & 0x80000000u) != 0 ? 1 : 0;
    }
    // One factor is cut to whole units, so the product of a whole and a fixed number comes out in
    // whole units. For a line running (64, 64) and a point at (10, 4) from its start, left is 640
    // and right 256: the front. Equal products give the back.
    std::int32_t left = FixedMul(node.dy >> 16, dx);
    std::int32_t right = FixedMul(dy, node.dx >> 16);
    return right < left ? 0 : 1;
}

std::string SizeError(const char* lump, std::size_t size, std::size_t record) {
    return std::string("its ") + lump + " lump (" + std::to_string(size) +
           " bytes) is not a whole number of " + std::to_string(record) + "-byte records";
}

}  // namespace

Result<MapData> ParseMap(const MapLumps& lumps) {
    struct Want {
        const char* name;
        std::span<const std::uint8_t> bytes;
        std::size_t record;
    };
    for (const Want& w : std::array<Want, 7>{{{"THINGS", lumps.things, ThingSize},
                                              {"LINEDEFS", lumps.linedefs, LinedefSize},
                                              {"SIDEDEFS", lumps.sidedefs, SidedefSize},
                                              {"SEGS", lumps.segs, SegSize},
                                              {"SSECTORS", lumps.subsectors, SubsectorSize},
                                              {"NODES", lumps.nodes, NodeSize},
                                              {"SECTORS", lumps.sectors, SectorSize}}}) {
        // Tested before the size, so that extended nodes get this reason and not a complaint about
        // a broken record size.
        if (w.bytes.size() >= 4 && w.bytes[0] == 'X' && w.bytes[1] == 'N' && w.bytes[2] == 'O' &&
            w.bytes[3] == 'D') {
            return Failure{"its nodes are in the extended (XNOD) format, not read here"};
        }
        // After this the loops below can step by whole records without testing the end of the
        // lump. An empty lump passes.
        if (w.bytes.size() % w.record != 0)
            return Failure{SizeError(w.name, w.bytes.size(), w.record)};
    }
    MapData map;
    for (std::size_t at = 0; at < lumps.things.size(); at += ThingSize) {
        // Filled by position: x, y, angle, type and flags, in the order the record stores them.
        map.things.push_back({LittleI16(lumps.things, at), LittleI16(lumps.things, at + 2),
                              LittleI16(lumps.things, at + 4), LittleI16(lumps.things, at + 6),
                              LittleI16(lumps.things, at + 8)});
    }
    const std::size_t sectors = lumps.sectors.size() / SectorSize;
    for (std::size_t at = 0; at < lumps.sectors.size(); at += SectorSize) {
        // Heights stay in whole map units, unlike the node coordinates below, which are shifted to
        // 16.16.
        map.floors.push_back(LittleI16(lumps.sectors, at));
        map.ceilings.push_back(LittleI16(lumps.sectors, at + 2));
        map.sectorSpecials.push_back(LittleU16(lumps.sectors, at + 22));
    }
    const std::size_t sides = lumps.sidedefs.size() / SidedefSize;
    const std::size_t lines = lumps.linedefs.size() / LinedefSize;
    map.lines = lines;
    for (std::size_t at = 0; at < lumps.linedefs.size(); at += LinedefSize) {
        for (std::size_t side : {at + 10, at + 12}) {
            // Counts the sides the linedefs name, not the records in SIDEDEFS: a one-sided and a
            // two-sided line make 3, and a sidedef shared by two lines counts twice. MapFits sizes
            // the save's world by this number.
            if (LittleU16(lumps.linedefs, side) != NoSide) ++map.linedSides;
        }
    }
    const std::size_t segs = lumps.segs.size() / SegSize;
    const std::size_t subsectors = lumps.subsectors.size() / SubsectorSize;
    // SectorAt answers with subsector 0 when there are no nodes, so there must be at least one.
    if (subsectors == 0) return Failure{"it has no subsectors"};
    for (std::size_t s = 0; s < subsectors; ++s) {
        // A subsector's sector is found through its first seg: the seg names a linedef and which
        // of its sides it runs along, that side names a sidedef, and the sidedef names the sector.
        // Each index is checked before it is used to read the next record.
        std::size_t first = LittleU16(lumps.subsectors, s * SubsectorSize + 2);
        if (first >= segs) return Failure{"subsector " + std::to_string(s) + " names no seg"};
        std::size_t line = LittleU16(lumps.segs, first * SegSize + 6);
        std::size_t side = LittleU16(lumps.segs, first * SegSize + 8);
        // A side of 0 or 1 picks the linedef's value at 10 or 12; a larger one would read past
        // those two.
        if (line >= lines || side > 1) {
            return Failure{"seg " + std::to_string(first) + " names no linedef side"};
        }
        std::uint16_t sidedef = LittleU16(lumps.linedefs, line * LinedefSize + 10 + 2 * side);
        if (sidedef == NoSide || sidedef >= sides) {
            return Failure{"linedef " + std::to_string(line) + " has no such sidedef"};
        }
        std::size_t sector = LittleU16(lumps.sidedefs, std::size_t{sidedef} * SidedefSize + 28);
        if (sector >= sectors) {
            return Failure{"sidedef " + std::to_string(sidedef) + " names no sector"};
        }
        // One entry per subsector, in order, so the subsector's number is the index.
        map.subsectorSector.push_back(sector);
    }
    const std::size_t nodes = lumps.nodes.size() / NodeSize;
    for (std::size_t n = 0; n < nodes; ++n) {
        std::size_t at = n * NodeSize;
        // Times 65536 turns whole units into the 16.16 numbers PointOnSide takes; even -32768
        // still fits in 32 bits. The children are in the order of PointOnSide's answer, front and
        // then back.
        MapNode node{
            .x = LittleI16(lumps.nodes, at) * 65536,
            .y = LittleI16(lumps.nodes, at + 2) * 65536,
            .dx = LittleI16(lumps.nodes, at + 4) * 65536,
            .dy = LittleI16(lumps.nodes, at + 6) * 65536,
            .children = {LittleU16(lumps.nodes, at + 24), LittleU16(lumps.nodes, at + 26)}};
        // A child node must come before its parent, as node builders write
        // them: then every walk from the root ends.
        for (std::uint16_t child : node.children) {
            // Node 0 can therefore only have subsectors as children, and the last node is the
            // root.
            bool ok =
                (child & SubsectorBit) != 0 ? (child & ~SubsectorBit) < subsectors : child < n;
            if (!ok) return Failure{"node " + std::to_string(n) + " has a child that is not there"};
        }
        map.nodes.push_back(node);
    }
    return map;
}

Result<MapData> LoadMap(const WadSet& wads, const std::string& mapName) {
    // The last lump of that name wins, so a map in a later WAD replaces one in an earlier WAD.
    auto marker = wads.FindLast(mapName);
    if (!marker) {
        return Failure{WadNamesText(wads) + (wads.Count() > 1 ? " have no " : " has no ") +
                       mapName};
    }
    // VERTEXES is not parsed, but keeps its place here so that each name's position is its
    // distance from the marker; bytes[3] is passed over below for that reason.
    static constexpr const char* Names[] = {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES",
                                            "SEGS",   "SSECTORS", "NODES",    "SECTORS"};
    std::vector<std::vector<std::uint8_t>> bytes;
    for (std::size_t i = 0; i < std::size(Names); ++i) {
        std::size_t index = *marker + 1 + i;
        const std::string in = " in " + wads.NameOf(wads.Lump(*marker).wad);
        // The WAD is compared too, so that a map cut short at the end of one file does not go on
        // into the lumps of the next.
        if (index >= wads.LumpCount() || wads.Lump(index).name != Names[i] ||
            wads.Lump(index).wad != wads.Lump(*marker).wad) {
            return Failure{"map " + mapName + in + " has no " + Names[i] +
                           " lump where the game reads it"};
        }
        auto read = wads.Read(wads.Lump(index));
        if (!read) return Failure{"cannot read " + mapName + "'s " + Names[i] + in};
        bytes.push_back(std::move(*read));
    }
    Result<MapData> load = ParseMap({.things = bytes[0],
                                     .linedefs = bytes[1],
                                     .sidedefs = bytes[2],
                                     .segs = bytes[4],
                                     .subsectors = bytes[5],
                                     .nodes = bytes[6],
                                     .sectors = bytes[7]});
    if (!load) return Failure{"map " + mapName + ": " + load.Reason()};
    return load;
}

namespace {

// The blocks of the blockmap as the Boom family's loader sets it up: the
// lump's width and height, unless the lump is missing, shorter than its
// header or of 64Ki values or more, when the game builds its own over the
// vertices' bounds in cells of 128 units.
Result<std::int64_t> BlockmapBlocks(const WadSet& wads, std::optional<WadLump> blockmap,
                                    std::optional<WadLump> vertexes) {
    constexpr std::int64_t LargestLump = 2 * 0x10000;
    if (blockmap && blockmap->size >= 8 && blockmap->size < LargestLump) {
        auto bytes = wads.Read(*blockmap);
        // The size is tested again on what was read, since the header's values at 4 and 6 are
        // taken without a bounds check.
        if (!bytes || bytes->size() < 8) return Failure{"cannot read its BLOCKMAP"};
        // Widened before multiplying: 65535 times 65535 does not fit in an int.
        return std::int64_t{LittleU16(*bytes, 4)} * LittleU16(*bytes, 6);
    }
    if (!vertexes) return Failure{"no BLOCKMAP or VERTEXES lump where the game reads them"};
    auto bytes = wads.Read(*vertexes);
    if (!bytes) return Failure{"cannot read its VERTEXES"};
    constexpr std::size_t VertexSize = 4;
    // Without a single vertex there are no bounds to take, and at(0, 0) would read past the end.
    if (bytes->size() < VertexSize) return std::int64_t{1};
    auto at = [&](std::size_t i, std::size_t part) -> std::int32_t {
        return static_cast<std::int16_t>(LittleU16(*bytes, i * VertexSize + part));
    };
    std::int32_t minX = at(0, 0), maxX = minX, minY = at(0, 2), maxY = minY;
    for (std::size_t i = 1; i < bytes->size() / VertexSize; ++i) {
        minX = std::min(minX, at(i, 0));
        maxX = std::max(maxX, at(i, 0));
        minY = std::min(minY, at(i, 2));
        maxY = std::max(maxY, at(i, 2));
    }
    constexpr std::int32_t Cell = 128;
    // The bounds include both ends, and the division rounds up: x from 0 to 127 is 1 column, from
    // 0 to 128 is 2.
    std::int64_t columns = (maxX - minX + 1 + Cell - 1) / Cell;
    std::int64_t rows = (maxY - minY + 1 + Cell - 1) / Cell;
    return columns * rows;
}

}  // namespace

Result<MapCounts> CountMap(const WadSet& wads, const std::string& mapName) {
    auto marker = wads.FindLast(mapName);
    if (!marker) return Failure{"no map " + mapName + " in the WADs"};
    // The lumps after the marker, in the game's order: LINEDEFS is the
    // second, SECTORS the eighth.
    // name null: whatever its name (the game takes the blockmap by its place).
    auto lump = [&](std::size_t after, const char* name) -> std::optional<WadLump> {
        std::size_t index = *marker + after;
        if (index >= wads.LumpCount() || (name != nullptr && wads.Lump(index).name != name) ||
            wads.Lump(index).wad != wads.Lump(*marker).wad) {
            return std::nullopt;
        }
        return wads.Lump(index);
    };
    auto linedefs = lump(2, "LINEDEFS");
    auto sectors = lump(8, "SECTORS");
    if (!linedefs || !sectors) {
        return Failure{"map " + mapName +
                       " has no LINEDEFS or SECTORS lump where the game reads it"};
    }
    // Judged by the directory's sizes, before anything is read; the counts below divide by the
    // same record sizes.
    if (linedefs->size % LinedefSize != 0 || sectors->size % SectorSize != 0) {
        return Failure{
            "map " + mapName + ": " +
            (linedefs->size % LinedefSize != 0
                 ? SizeError("LINEDEFS", static_cast<std::size_t>(linedefs->size), LinedefSize)
                 : SizeError("SECTORS", static_cast<std::size_t>(sectors->size), SectorSize))};
    }
    auto lines = wads.Read(*linedefs);
    if (!lines) return Failure{"cannot read " + mapName + "'s LINEDEFS"};
    MapCounts counts{.sectors = sectors->size / static_cast<std::int64_t>(SectorSize),
                     .lines = linedefs->size / static_cast<std::int64_t>(LinedefSize)};
    for (std::size_t at = 0; at < lines->size(); at += LinedefSize) {
        counts.sides +=
            (LittleU16(*lines, at + 10) != NoSide) + (LittleU16(*lines, at + 12) != NoSide);
    }
    // The blockmap is asked for without a name, the vertices with theirs; they are used only when
    // the blockmap's size rules it out.
    auto blocks = BlockmapBlocks(wads, lump(10, nullptr), lump(4, "VERTEXES"));
    if (!blocks) return Failure{"map " + mapName + ": " + blocks.Reason()};
    counts.blocks = *blocks;
    counts.scripts = lump(11, "BEHAVIOR").has_value();
    return counts;
}

std::string MapLumpName(const WadSet& wads, int episode, int map) {
    // Only the first WAD decides, the IWAD by the callers' order, so an add-on's MAP01 does not
    // change how an episodic game's maps are named.
    const bool commercial = wads.HasLumpIn(0, "MAP01");
    char name[16];
    if (commercial) {
        std::snprintf(name, sizeof name, "MAP%02d", map);
    } else {
        std::snprintf(name, sizeof name, "E%dM%d", episode, map);
    }
    return name;
}

std::string WadNamesText(const WadSet& wads) {
    std::string text;
    for (std::size_t i = 0; i < wads.Count(); ++i) {
        std::string name = wads.NameOf(i);
        // With no slash, find_last_of gives npos, and adding 1 wraps to 0: the whole name is kept.
        name = name.substr(name.find_last_of('/') + 1);
        // Three WADs read "a.wad, b.wad and c.wad".
        text += (i == 0 ? "" : i + 1 == wads.Count() ? " and " : ", ") + name;
    }
    return text;
}

// Takes 16.16 coordinates and returns the sector's index. It starts at the last node, the root,
// and goes to the child on the point's side until that child is a subsector; child numbers fall at
// each step, so it ends.
std::size_t SectorAt(const MapData& map, std::int32_t x, std::int32_t y) {
    if (map.nodes.empty()) return map.subsectorSector[0];
    std::size_t node = map.nodes.size() - 1;
    while (true) {
        std::uint16_t child = map.nodes[node].children[PointOnSide(x, y, map.nodes[node])];
        if ((child & SubsectorBit) != 0) return map.subsectorSector[child & ~SubsectorBit];
        node = child;
    }
}

// player counts from 0, while the start things are types 1 to 4. With several starts for one
// player the last is kept, as in the game; null when there is none.
std::optional<MapThing> PlayerStart(const MapData& map, int player) {
    std::optional<MapThing> start;
    for (const MapThing& thing : map.things) {
        if (thing.type == player + 1) start = thing;
    }
    return start;
}

std::uint32_t StartAngle(const MapThing& start) {
    // The division drops what is over a multiple of 45, as the game does: 90 gives 0x40000000, and
    // so does 100. The unsigned product wraps, so 360 gives 0 and -45 the same as 315.
    return static_cast<std::uint32_t>(start.angle / 45) * Eighth;
}

}  // namespace talviron
