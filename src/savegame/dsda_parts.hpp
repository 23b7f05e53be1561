#pragma once

// What DSDA-Doom's save versions 5 and 6 (the releases 0.27 to 0.29) have
// in common: the header and the game's context before the records, the
// map objects, the specials and the end marker. The records are raw copies
// of player_t, which differ from release to release.

#include <cstdint>
#include <optional>
#include <span>

#include "savegame/layout.hpp"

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

// mobj_t of 0.27 to 0.29 as the x86-64 build copies it: 464 bytes, its
// fields where 0.25 had them; the sectors' records are 78 bytes.
extern const BodyRule DsdaLaterBody;
constexpr int DsdaLaterMobjSize = 464;

// The specials of 0.27 and 0.28 (tc_end 36), and of 0.29, which saves the
// switches being pressed too (tc_button 36, tc_end 37).
std::span<const ThinkerClass> Dsda5Specials();
std::span<const ThinkerClass> Dsda6Specials();

// Every release's end: the marker 0xe6 after its data, which the check
// does not walk; the last 0xe6 after the list (the file's last byte in every
// save DSDA-Doom writes), bytes after it a warning.
void DsdaMarkerEnds(SaveBytes& file, std::int64_t listEnd, Findings& out);
constexpr std::uint8_t DsdaEndMarker = 0xe6;
// For 0.27 to 0.29.
extern const CheckRules DsdaLaterCheck;
// 0.27's, whose record holds its fields 8 bytes earlier from the weapons on.
extern const CheckRules Dsda027Check;
// The indices in a map object of 0.27 to 0.29.
std::span<const SavedIndex> DsdaLaterMobjIndices();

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
