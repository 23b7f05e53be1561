/*
 * Finds which players a save holds and where their records end, by looking at the file through the
 * current layout.
 */
#include "control/program_state.hpp"

#include <algorithm>

namespace talviron {

bool IsPresent(const ProgramState& state, int player) {
    auto address = AddressOf(state, PresenceField(player));
    // A layout without the presence field makes the player absent, and no flag is read.
    return address && ReadFieldFlag(state.file, *address).set;
}

int FirstPresentPlayer(const ProgramState& state) {
    for (int p = 0; p < MaxPlayers; ++p) {
        if (IsPresent(state, p)) return p;
    }
    return 0;
}

std::int64_t RecordsEnd(const ProgramState& state) {
    const Layout& layout = *state.layout;
    int records = MaxPlayers;
    if (layout.recordsOfPresentPlayersOnly) {
        // With no presence byte set, the first player's record is still there.
        records = std::max(1, RecordSlot(state.file, layout, MaxPlayers));
    }
    // Widened first, so the product is computed in 64 bits.
    return layout.recordsStart + static_cast<std::int64_t>(records) * layout.playerStride;
}

}  // namespace talviron
