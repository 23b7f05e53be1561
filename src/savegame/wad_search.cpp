#include "savegame/wad_search.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace talviron {
namespace {

bool IsFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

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
    folders.emplace_back(".");
    return folders;
}

// The folder a save lies in, when it is named after a WAD.
std::optional<std::string> FolderWad(const std::string& saveFileName) {
    std::size_t slash = saveFileName.find_last_of('/');
    if (slash == std::string::npos || slash == 0) return std::nullopt;
    std::string folder = saveFileName.substr(0, slash);
    std::string name = folder.substr(folder.find_last_of('/') + 1);
    if (!EndsWith(name, ".wad")) return std::nullopt;
    return name;
}

}  // namespace

std::optional<std::string> FindWad(const std::string& name) {
    if (name.find('/') != std::string::npos) {
        if (IsFile(name)) return name;
    }
    std::string bare = name.substr(name.find_last_of('/') + 1);
    if (bare.empty()) return std::nullopt;
    for (const std::string& folder : SearchFolders()) {
        for (const std::string& candidate : {bare, Lower(bare)}) {
            std::string path = folder + "/" + candidate;
            if (IsFile(path)) return path;
        }
    }
    return std::nullopt;
}

Result<std::vector<std::string>> ChooseWads(Savegame& save, const std::string& saveFileName,
                                            const std::vector<std::string>& given) {
    if (!given.empty()) return given;
    std::vector<std::string> named = WadPaths(save);
    std::erase_if(named, [](const std::string& name) { return EndsWith(name, ".gwa"); });
    if (named.empty()) {
        if (auto folder = FolderWad(saveFileName)) named.push_back(*folder);
    }
    if (named.empty()) {
        return Failure{
            "the save names no WAD and its folder is not named after one: give --wad FILE"};
    }
    std::vector<std::string> paths;
    for (const std::string& name : named) {
        auto path = FindWad(name);
        if (!path) {
            return Failure{
                "the WAD " + name +
                " the save names is not found (looked in DOOMWADDIR, DOOMWADPATH, "
                "/usr/share/games/doom, ~/.local/share/games/doom and here): give --wad FILE"};
        }
        paths.push_back(*path);
    }
    return paths;
}

}  // namespace talviron
