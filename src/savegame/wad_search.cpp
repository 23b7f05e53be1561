/*
 * Decides which WAD files a save's map is read from and turns their names into paths that exist on
 * this machine. ChooseWads takes its names from one source only: the command line, else the save,
 * else the folder the save lies in. Given names pass through GivenWadPath and ResolveGivenWad, the
 * others straight to FindWad, which tries the list SearchFolders builds afresh from the
 * environment on each call. Failures come back as a message for the user, and the first one ends
 * the work.
 */
#include "savegame/wad_search.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "savegame/wad_file.hpp"

namespace talviron {
namespace {

// A directory fails this test, which matters because save folders may themselves be called
// doom2.wad. A symbolic link to a regular file passes, since stat follows links.
bool IsFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Only text is lowered, so end must be given in lower case: "DOOM2.WAD" ends with ".wad", but
// nothing ends with ".WAD".
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && Lower(text.substr(text.size() - end.size())) == end;
}

std::vector<std::string> SearchFolders() {
    std::vector<std::string> folders;
    if (const char* dir = std::getenv("DOOMWADDIR"); dir != nullptr && *dir != '\0') {
        folders.emplace_back(dir);
    }
    if (const char* path = std::getenv("DOOMWADPATH"); path != nullptr) {
        std::string list = path;
        // Empty entries are skipped: "/a::/b" gives "/a" and "/b". The last entry has no colon, so
        // end becomes the list's size and start then passes it, which stops the loop.
        for (std::size_t start = 0; start <= list.size();) {
            std::size_t end = std::min(list.find(':', start), list.size());
            if (end > start) folders.push_back(list.substr(start, end - start));
            start = end + 1;
        }
    }
    folders.emplace_back("/usr/share/games/doom");
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        folders.push_back(std::string(home) + "/.local/share/games/doom");
    }
    // The rest of the engines' own places (XDG_DATA_DIRS by default).
    for (const char* folder :
         {"/usr/local/share/games/doom", "/usr/share/doom", "/usr/local/share/doom"}) {
        folders.emplace_back(folder);
    }
    folders.emplace_back(".");
    return folders;
}

}  // namespace

const char* const WadPlaces = "DOOMWADDIR, DOOMWADPATH, the engines' folders and here";

std::optional<std::string> FolderWad(const std::string& saveFileName) {
    std::size_t slash = saveFileName.find_last_of('/');
    // A bare file name or a file directly under the root has no folder name to go by.
    if (slash == std::string::npos || slash == 0) return std::nullopt;
    std::string folder = saveFileName.substr(0, slash);
    // For a folder without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole
    // folder is the name.
    std::string name = folder.substr(folder.find_last_of('/') + 1);
    if (!EndsWith(name, ".wad")) return std::nullopt;
    return name;
}

std::optional<std::string> ResolveGivenWad(const std::string& name) {
    if (IsFile(name)) return name;
    // A given path is final: unlike FindWad, this does not go on to look for its last part
    // elsewhere.
    if (name.find('/') != std::string::npos) return std::nullopt;
    return FindWad(name);
}

Result<std::string> GivenWadPath(const std::string& name) {
    auto path = ResolveGivenWad(name);
    // A path is opened as it is, and says why when it cannot be.
    if (!path && name.find('/') == std::string::npos) {
        return Failure{"--wad " + name + " is not found (looked in " + WadPlaces + ")"};
    }
    return path.value_or(name);
}

// Each WAD is opened in a set of its own that is dropped at once, so nothing loaded here is kept.
Result<void> CheckGivenWads(const std::vector<std::string>& given) {
    for (const std::string& name : given) {
        Result<std::string> path = GivenWadPath(name);
        if (!path) return Failure{path.Reason()};
        if (Result<WadSet> wad = OpenWads({*path}); !wad) return Failure{wad.Reason()};
    }
    return {};
}

std::optional<std::string> FindWad(const std::string& name) {
    if (name.find('/') != std::string::npos) {
        if (IsFile(name)) return name;
    }
    // A path that is no file here, perhaps written on another machine, is still searched for by
    // its last part.
    std::string bare = name.substr(name.find_last_of('/') + 1);
    if (bare.empty()) return std::nullopt;
    for (const std::string& folder : SearchFolders()) {
        // Both spellings are tried in one folder before the next, so doom2.wad in an earlier
        // folder wins over DOOM2.WAD in a later one.
        for (const std::string& candidate : {bare, Lower(bare)}) {
            std::string path = folder + "/" + candidate;
            if (IsFile(path)) return path;
        }
    }
    return std::nullopt;
}

Result<WadChoice> ChooseWads(Savegame& save, const std::string& saveFileName,
                             const std::vector<std::string>& given) {
    WadChoice choice;
    if (!given.empty()) {
        choice.from = "--wad";
        for (const std::string& name : given) {
            Result<std::string> path = GivenWadPath(name);
            if (!path) return Failure{path.Reason()};
            choice.paths.push_back(*path);
        }
        return choice;
    }
    std::vector<std::string> named = WadPaths(save);
    // GL nodes (.gwa) and single lumps (Woof! 12-14 name their woofhud.lmp)
    // hold no map.
    std::erase_if(named, [](const std::string& name) {
        return EndsWith(name, ".gwa") || EndsWith(name, ".lmp");
    });
    choice.from = "the save names it";
    // Tested after the removal above, so a save that names only .gwa or .lmp files falls back to
    // its folder's name too.
    if (named.empty()) {
        if (auto folder = FolderWad(saveFileName)) named.push_back(*folder);
        choice.from = "the folder is named after it";
    }
    if (named.empty()) {
        return Failure{
            "give --wad FILE: the save names no WAD and its folder is not named "
            "after one"};
    }
    for (const std::string& name : named) {
        auto path = FindWad(name);
        if (!path) {
            return Failure{name.substr(name.find_last_of('/') + 1) + " is not found (" +
                           choice.from + "): give --wad FILE (looked in " + WadPlaces + ")"};
        }
        choice.paths.push_back(*path);
    }
    return choice;
}

}  // namespace talviron
