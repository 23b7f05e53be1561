// DSDA-Doom save version 6, written by 0.29.x.

#include "savegame/dsda_parts.hpp"
#include "savegame/game_limits.hpp"
#include "savegame/port_record.hpp"
#include "savegame/record_check.hpp"

namespace talviron {
namespace {

constexpr std::uint32_t SaveVersion = 6;

int BidDsda6(SaveFile& file) {
    return DsdaSaveVersion(file) == SaveVersion ? ExactBid : 0;
}

// The map objects and specials in one list up to tc_end (37); the pressed
// switches (tc_button, 36) are the last before it.
const ThinkerFormat Thinkers{.mobjSize = DsdaLaterMobjSize,
                             .functionAt = 16,
                             .endOfList = 37,
                             .specialsApart = false,
                             .soundTargetSize = 0,
                             .endOfSpecials = 37,
                             .specials = Dsda6Specials(),
                             .unknownThinker = DsdaUnknownClass,
                             .unknownSpecial = DsdaUnknownClass,
                             .unmeasuredBelow = 37,
                             .mobjIndices = DsdaLaterMobjIndices()};

// player_t of 0.29 as the x86-64 build copies it: the tic command of 14
// bytes puts every field 4 bytes after 0.25's.
constexpr auto Record = PortRecord({.playerState = 8,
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

// After the automap the loader reads the game's modifiers (pistol start,
// respawning and fast monsters, no monsters, co-op spawns: five values),
// its own two counters and 16 bytes of features used, none of them checked.
constexpr int AfterAutomap = 5 * 4 + 4 + 4 + 16;

std::optional<std::int64_t> Marker(SaveFile& file, std::int64_t size) {
    return DsdaMarkerAfter(file, size, AfterAutomap);
}

constexpr BodyRule Body = DsdaLaterBody(Marker);

void Ends(SaveBytes& file, std::int64_t listEnd, Findings& out) {
    DsdaMarkerEnds(file, listEnd, AfterAutomap, out);
}

void Tail(SaveBytes& file, std::int64_t listEnd, const MapTail& map, Findings& out) {
    WalkDsdaTail(file, listEnd, map,
                 {.mobjIndexAt = DsdaLaterMobjIndexAt,
                  .afterAutomap = AfterAutomap,
                  .afterAutomapWhat = "the game's modifiers, the port's counters"},
                 out);
}

const CheckRules Check{.coverage = DsdaCoverage,
                       .worldPadded = false,
                       .ends = Ends,
                       .tail = Tail,
                       .tables = DsdaDoomTables,
                       .recordIndices = Dsda028RecordIndices,
                       .ownedDrawnBy = StatusBarArms};

}  // namespace
}  // namespace talviron

// Declared by its line in layouts.def: one without a line does not compile.
const talviron::Layout talviron::Dsda029Layout{
    .name = "DSDA-Doom 0.29",
    .bid = BidDsda6,
    .anchors = DsdaContextAnchors,
    .playerStride = 792,
    .recordsOfPresentPlayersOnly = true,
    .namedEpisodes = 4,
    .body = &Body,
    .readOnlyBecause = nullptr,
    .fits = RecordsFit,
    .headerFields = DsdaHeaderFields(),
    .playerFields = Record,
    .wadListAt = DsdaWadListAt,
    .thinkers = &Thinkers,
    .check = &Check,
    .boomMaps = true,
};
