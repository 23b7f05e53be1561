#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "savegame/fields.hpp"
#include "screen/console.hpp"

namespace talviron {

// Everything the program keeps between keys. Values on screen are not kept:
// they are read from the file on every draw.
struct ProgramState {
    Console& console;
    SaveFile& file;
    const Layout* layout = &ClassicLayout;
    std::string fileName;
    std::int16_t currentPlayer = 0;
    std::int16_t lastPlayer = 0;
    int recordSlot = 0;  // which record holds currentPlayer's values
    bool quitRequested = false;
    // The cheat bits as last shown, from which the cheat editor rebuilds the field.
    bool noClipOn = false;
    bool godModeOn = false;
    bool slowMotionOn = false;
    // What a yes answer on a timed power writes: the rest of any session.
    std::uint32_t powerDuration = Max24;
    // The version text selects no layout the program knows.
    bool versionUnrecognised = false;
    // Shown on the next draw, after any failure of the file.
    std::optional<std::string> notice;
};

// The field of the current player (or the header) in the file, if the
// layout has it.
inline std::optional<FieldAddress> AddressOf(const ProgramState& state, FieldId id) {
    return Locate(*state.layout, id, state.recordSlot);
}

bool IsPresent(const ProgramState& state, int player);

// The lowest index whose presence byte is set; 0 when none is.
int FirstPresentPlayer(const ProgramState& state);

// Where the players' records end: the map data follows.
std::int64_t RecordsEnd(const ProgramState& state);

}  // namespace talviron
