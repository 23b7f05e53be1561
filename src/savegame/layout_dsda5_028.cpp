// DSDA-Doom save version 5 as 0.28.x writes it (0.28.0 to 0.28.3).

#include "savegame/dsda_parts.hpp"
#include "savegame/record_check.hpp"

namespace talviron {
namespace {

constexpr std::uint32_t SaveVersion = 5;

// 0.27.x writes the same number: the records tell the two apart.
int BidDsda028(SaveFile& file) {
    return DsdaSaveVersion(file) == SaveVersion &&
                   TellDsda5Apart(file).release == Dsda5Release::Release028
               ? ExactBid
               : 0;
}

// One list up to tc_end (36): 0.28 saves no switches.
const ThinkerFormat Thinkers{.mobjSize = DsdaLaterMobjSize,
                             .functionAt = 16,
                             .endOfList = 36,
                             .specialsApart = false,
                             .soundTargetSize = 0,
                             .endOfSpecials = 36,
                             .specials = Dsda5Specials(),
                             .unknownThinker = DsdaUnknownClass,
                             .unknownSpecial = DsdaUnknownClass,
                             .unmeasuredBelow = 36,
                             .mobjIndices = DsdaLaterMobjIndices()};

}  // namespace
}  // namespace talviron

// Declared by its line in layouts.def: one without a line does not compile.
const talviron::Layout talviron::Dsda028Layout{
    .name = "DSDA-Doom 0.28",
    .bid = BidDsda028,
    .anchors = DsdaContextAnchors,
    .playerStride = 792,
    .recordsOfPresentPlayersOnly = true,
    .namedEpisodes = 4,
    .body = &Dsda5Body,
    .readOnlyBecause = nullptr,
    .fits = RecordsFit,
    .headerFields = DsdaHeaderFields(),
    .playerFields = DsdaLaterRecord,
    .wadListAt = DsdaWadListAt,
    .thinkers = &Thinkers,
    .check = &Dsda5Check,
    .boomMaps = true,
};
