#pragma once

// What DSDA-Doom's save versions 5 and 6 (the releases 0.27 to 0.29) have
// in common: the header and the game's context before the records, the
// map objects, the specials and the end marker (0.25 saves its map objects
// so too). The records are raw copies of player_t: 0.28's and 0.29's are one.

#include <cstdint>
#include <optional>
#include <span>

#include "savegame/layout.hpp"
#include "savegame/port_record.hpp"

namespace talviron {

constexpr std::int64_t DsdaSaveVersionAt = 24;
constexpr std::int64_t DsdaWadListAt = 36;

// The save version at byte 24, when a WAD list follows the checksum.
std::optional<std::uint32_t> DsdaSaveVersion(SaveFile& file);

// The records follow the WAD list and the context: complevel, skill,
// episode, map, 32 presence bytes, the music number, the MUSINFO item, the
// game options (fewer at MBF21), the exit data, the default colormap and
// five tic counters.
std::optional<Anchors> DsdaContextAnchors(SaveFile& file);

// Skill, episode, map and presence, after the WAD list, as in every release.
std::span<const Field> DsdaHeaderFields();

// The end marker for the body search and writability: the last 0xe6 among
// the file's last bytes that the automap's state (its marks counting back to
// it) and the afterAutomap bytes the release reads after it precede.
// DSDA-Doom writes the marker last, and loads a file with bytes after it.
std::optional<std::int64_t> DsdaMarkerAfter(SaveFile& file, std::int64_t size, int afterAutomap);
// Version 5 (0.27 and 0.28) reads 16 bytes after the automap.
constexpr int Dsda5AfterAutomap = 4 + 4 + 8;

// The world's records as a release saves them: a sector's, a line's and a
// side's bytes, and the bytes between the world and the first thinker.
struct DsdaWorldRecords {
    int sector, line, side, after;
};

// mobj_t of 0.25 to 0.29 as the x86-64 build copies it: the class byte with
// no padding, pointers of eight bytes, the fields where 0.25 had them.
constexpr BodyRule DsdaMobjBody(DsdaWorldRecords world,
                                std::optional<std::int64_t> (*endMarker)(SaveFile&, std::int64_t)) {
    return {.mobjClass = 0,
            .padded = false,
            .x = 48,
            .y = 52,
            .z = 56,
            .angle = 80,
            .radius = 132,
            .type = 156,
            .health = 196,
            .player = 224,
            .momentum = 140,
            .floorz = 120,
            .ceilingz = 124,
            .sectorRecord = world.sector,
            .fixedHeights = true,
            .lineRecord = world.line,
            .sideRecord = world.side,
            .afterWorld = world.after,
            .endMarker = endMarker};
}

// 0.27 to 0.29: 464 bytes; the sectors' records are 78 bytes. Measured on
// MAP01 and MAP07 of each release; the fields P_UnArchiveWorld copies add
// up to the same.
constexpr BodyRule DsdaLaterBody(std::optional<std::int64_t> (*endMarker)(SaveFile&,
                                                                          std::int64_t)) {
    return DsdaMobjBody({.sector = 78, .line = 41, .side = 14, .after = 12}, endMarker);
}
// For 0.27 and 0.28.
extern const BodyRule Dsda5Body;
constexpr int DsdaLaterMobjSize = 464;

// player_t of 0.28 and 0.29 as the x86-64 build copies it: the tic command
// of 14 bytes puts every field 4 bytes after 0.25's, and 0.29 added only a
// Hexen field after the Doom fields.
inline constexpr auto DsdaLaterRecord = PortRecord({.playerState = 8,
                                                    .health = 44,
                                                    .armor = 48,
                                                    .armorType = 64,
                                                    .powers = 68,
                                                    .cards = 116,
                                                    .backpack = 160,
                                                    .readyWeapon = 196,
                                                    .weapons = 204,
                                                    .ammo = 240,
                                                    .maxAmmo = 264,
                                                    .cheats = 296});

// The specials of 0.27 and 0.28 (tc_end 36), and of 0.29, which saves the
// switches being pressed too (tc_button 36, tc_end 37).
std::span<const ThinkerClass> Dsda5Specials();
std::span<const ThinkerClass> Dsda6Specials();

// Without the map, every release's end: the marker 0xe6 after its data,
// found from the end of the file (the links before it cannot be walked
// without the map's counts): the last 0xe6 after the list that the automap's
// state and afterAutomap bytes precede; bytes after it a warning.
void DsdaMarkerEnds(SaveBytes& file, std::int64_t listEnd, int afterAutomap, Findings& out);
constexpr std::uint8_t DsdaEndMarker = 0xe6;
// rng_t: a seed for each of the 65 classes of random numbers, two indices.
constexpr std::int64_t DsdaRngBytes = 65 * 4 + 2 * 4;

// What every release from 0.25 to 0.29 reads after the list with the map's
// counts: a sound target per sector, the blockmap's links, the friends' and
// enemies' lists, the sectors' and the map objects' links to each other, the
// random-number state and the automap's; then what differs.
struct DsdaTailShape {
    int mobjIndexAt;   // mobj_t's index: -2 marks an object kept for its references
    int afterAutomap;  // the bytes the loader reads after the automap's state
    const char* afterAutomapWhat;
};
void WalkDsdaTail(SaveBytes& file, std::int64_t listEnd, const MapTail& map,
                  const DsdaTailShape& shape, Findings& out);
// mobj_t's index in 0.27 to 0.29 (the x86-64 build).
constexpr int DsdaLaterMobjIndexAt = 344;
// What --check follows in every release (with the map: the tail up to the
// marker as well).
constexpr const char* DsdaCoverage =
    "header, records, world, thinkers, specials, links, end marker, bodies";
// For 0.27 and 0.28 (save version 5); 0.27's record holds its fields 8
// bytes earlier from the weapons on.
extern const CheckRules Dsda5Check;
extern const CheckRules Dsda027Check;
// The indices in a map object of 0.27 to 0.29.
std::span<const SavedIndex> DsdaLaterMobjIndices();
// The weapon's and the flash's sprites (24 bytes each) in the record: a
// state other than 0 is looked up.
inline constexpr SavedIndex Dsda028RecordIndices[] = {
    {.what = "weapon sprite's state", .at = 352, .width = 8, .of = IndexOf::SpriteStateOrZero},
    {.what = "flash sprite's state", .at = 376, .width = 8, .of = IndexOf::SpriteStateOrZero},
};
// The hazard a sector of the map's flags starts: the level time is divided
// by its interval (a byte) on every tic its count runs.
inline constexpr RecordDivisor Dsda028Divisors[] = {
    {.what = "hazard interval", .at = 788, .width = 1, .whileWhat = "its count", .whileAt = 784}};
inline constexpr RecordDivisor Dsda027Divisors[] = {
    {.what = "hazard interval", .at = 780, .width = 1, .whileWhat = "its count", .whileAt = 776}};
inline constexpr SavedIndex Dsda027RecordIndices[] = {
    {.what = "weapon sprite's state", .at = 344, .width = 8, .of = IndexOf::SpriteStateOrZero},
    {.what = "flash sprite's state", .at = 368, .width = 8, .of = IndexOf::SpriteStateOrZero},
};

// DOOM's tables in 0.27 to 0.29: a DEHACKED lump may add states, types and
// sprites without a bound; a sprite has at most 30 frames; the engine keeps
// 8 players, of whom a DOOM game has 4.
inline constexpr GameTables DsdaDoomTables{.states = {.entries = 1076, .dehackedAdds = true},
                                           .types = {.entries = 145, .dehackedAdds = true},
                                           .sprites = {.entries = 245, .dehackedAdds = true},
                                           .frames = {.entries = 30},
                                           .players = {.entries = 8}};

// The loader's words when the class byte of a thinker is none it knows.
constexpr GameSays DsdaUnknownClass{"P_UnarchiveSpecials: Unknown tc ", " in extraction"};

// Save version 5 is written by 0.27.x and 0.28.x with records of two
// layouts, and the file does not say which. A living player's record tells:
// its viewheight (41.0 standing) and its health, the same as the body's,
// sit 4 bytes later in 0.28's record, whose tic command is 4 bytes longer.
enum class Dsda5Release : std::uint8_t { Release028, Release027, Unproven };
struct Dsda5Verdict {
    Dsda5Release release;
    const char* why;  // when unproven
};
Dsda5Verdict TellDsda5Apart(SaveFile& file);

}  // namespace talviron
