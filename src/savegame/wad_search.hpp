#pragma once

// Which WADs a save's map comes from, and where they are on this machine.

#include <optional>
#include <string>
#include <vector>

#include "savegame/savegame.hpp"

namespace talviron {

struct WadChoice {
    std::vector<std::string> paths{};  // the IWAD first, later ones win
    std::string error{};               // when paths is empty: why
};

// The WADs given (--wad), as they are; else those the save names (its
// folders first, then the folders below); else the IWAD the folder the
// save lies in is named after (Chocolate and Crispy keep saves in
// savegames/doom2.wad/). A bare name is looked for in DOOMWADDIR, each
// folder of DOOMWADPATH, /usr/share/games/doom, ~/.local/share/games/doom
// and the current folder. GL node files (.gwa) hold no maps and are left out.
WadChoice ChooseWads(Savegame& save, const std::string& saveFileName,
                     const std::vector<std::string>& given);

// Where a bare WAD name is found, in the order above; null if nowhere.
std::optional<std::string> FindWad(const std::string& name);

}  // namespace talviron
