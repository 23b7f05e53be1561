// DSDA-Doom save version 5 as 0.27.x writes it (0.27.0 to 0.27.5).

#include "savegame/dsda_parts.hpp"
#include "savegame/port_record.hpp"
#include "savegame/record_check.hpp"

namespace talviron {
namespace {

constexpr std::uint32_t SaveVersion = 5;

// 0.28.x writes the same number: the records tell the two apart.
int BidDsda027(SaveFile& file) {
    return DsdaSaveVersion(file) == SaveVersion &&
                   TellDsda5Apart(file).release == Dsda5Release::Release027
               ? ExactBid
               : 0;
}

// One list up to tc_end (36): 0.27 saves no switches.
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

// player_t of 0.27 as the x86-64 build copies it: a tic command of 10
// bytes, so 784 bytes with every field from viewz on 4 bytes before 0.28's,
// where 0.25 had them.
constexpr auto Record = PortRecord({.playerState = 8,
                                    .health = 40,
                                    .armor = 44,
                                    .armorType = 60,
                                    .powers = 64,
                                    .cards = 112,
                                    .backpack = 156,
                                    .readyWeapon = 192,
                                    .weapons = 200,
                                    .ammo = 236,
                                    .maxAmmo = 260,
                                    .cheats = 292});

}  // namespace
}  // namespace talviron

// Declared by its line in layouts.def: one without a line does not compile.
const talviron::Layout talviron::Dsda027Layout{
    .name = "DSDA-Doom 0.27",
    .bid = BidDsda027,
    .anchors = DsdaContextAnchors,
    .playerStride = 784,
    .recordsOfPresentPlayersOnly = true,
    .namedEpisodes = 4,
    .body = &Dsda5Body,
    .readOnlyBecause = nullptr,
    .fits = RecordsFit,
    .headerFields = DsdaHeaderFields(),
    .playerFields = Record,
    .wadListAt = DsdaWadListAt,
    .thinkers = &Thinkers,
    .check = &Dsda027Check,
    .boomMaps = true,
};
