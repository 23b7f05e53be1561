// DSDA-Doom save version 6, written by 0.29.x.

#include "savegame/dsda_parts.hpp"
#include "savegame/game_limits.hpp"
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
                       .ownedDrawnBy = StatusBarArms,
                       .recordDivisors = Dsda028Divisors};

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
    .playerFields = DsdaLaterRecord,
    .wadListAt = DsdaWadListAt,
    .thinkers = &Thinkers,
    .check = &Check,
    .boomMaps = true,
};
