#pragma once

// Which WADs a save's map comes from, and where they are on this machine.

#include <optional>
#include <string>
#include <vector>

#include "savegame/result.hpp"
#include "savegame/savegame.hpp"

namespace talviron {

struct WadChoice {
    std::vector<std::string> paths{};  // the IWAD first, later ones win
    // Where they were named: "--wad", "the save names it", "the folder is
    // named after it".
    std::string from{};
};

// The WADs given (--wad): a path as it is, a bare name in the current
// folder or else where the save's own are looked for; else those the save
// names (its folders first, then the folders below); else the IWAD the
// folder the save lies in is named after (Chocolate and Crispy keep saves
// in savegames/doom2.wad/). A bare name is looked for in DOOMWADDIR, each
// folder of DOOMWADPATH, /usr/share/games/doom,
// ~/.local/share/games/doom, /usr/local/share/games/doom, /usr/share/doom,
// /usr/local/share/doom (where the engines look) and the current folder.
// GL node files (.gwa) hold no maps and are left out.
Result<WadChoice> ChooseWads(Savegame& save, const std::string& saveFileName,
                             const std::vector<std::string>& given);

// Where a bare WAD name is found, in the order above; null if nowhere.
std::optional<std::string> FindWad(const std::string& name);

// A WAD given on the command line: a path, or a bare name in the current
// folder, as it is; else where FindWad finds it; null if nowhere.
std::optional<std::string> ResolveGivenWad(const std::string& name);

// ResolveGivenWad's path; a bare name found nowhere is a failure that says
// where it was looked for.
Result<std::string> GivenWadPath(const std::string& name);

// Each WAD given on the command line opens and is a WAD (its header and
// directory read); otherwise the reason, naming the file: "cannot open
// x.wad: …", "x.wad: not a WAD file (…)", "--wad x.wad is not found …".
Result<void> CheckGivenWads(const std::vector<std::string>& given);

// The WAD the folder a save lies in is named after ("doom2.wad" for
// savegames/doom2.wad/doomsav0.dsg), if it is.
std::optional<std::string> FolderWad(const std::string& saveFileName);

// Where FindWad looks, for messages.
extern const char* const WadPlaces;

}  // namespace talviron
