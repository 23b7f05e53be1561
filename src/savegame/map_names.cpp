/*
 * Decides whether a save belongs to DOOM or DOOM II and names its map accordingly. Clues are tried
 * in a fixed order and the first that settles the game wins, so an earlier clue overrules a later
 * one. WAD files are opened only when neither the save, its folder, the header's numbers nor the
 * given WADs' names have decided. The answer carries its reason as text, and an unknown game makes
 * the map's name show both forms.
 */
#include "savegame/map_names.hpp"

#include <cctype>
#include <cstdio>
#include <string_view>

#include "savegame/fields.hpp"
#include "savegame/wad_file.hpp"
#include "savegame/wad_search.hpp"

namespace talviron {
namespace {

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Without a slash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole text is kept.
std::string BaseName(const std::string& path) {
    return path.substr(path.find_last_of('/') + 1);
}

// Names here must be lower case, as the lookup lowers only the name it is given.
struct IwadName {
    std::string_view name;
    Game game;
};

// The IWADs the engines know, by the game their maps are named for.
constexpr IwadName Iwads[] = {
    {"doom2.wad", Game::Doom2},  {"doom2f.wad", Game::Doom2},    {"plutonia.wad", Game::Doom2},
    {"tnt.wad", Game::Doom2},    {"freedoom2.wad", Game::Doom2}, {"freedm.wad", Game::Doom2},
    {"hacx.wad", Game::Doom2},   {"doom2bfg.wad", Game::Doom2},  {"doom.wad", Game::Doom},
    {"doom1.wad", Game::Doom},   {"doomu.wad", Game::Doom},      {"freedoom1.wad", Game::Doom},
    {"bfgdoom.wad", Game::Doom}, {"chex.wad", Game::Doom},       {"rekkrsa.wad", Game::Doom},
};

// Only ever clears ok, so a caller can read several numbers in a row and test once; after a
// failure the numbers mean nothing.
std::int64_t HeaderNumber(Savegame& save, FieldId id, bool& ok) {
    auto address = AddressOf(save, id);
    if (!address) {
        ok = false;
        return 0;
    }
    NumberRead read = ReadField(save.file, *address);
    ok = ok && read.ok;
    return read.value;
}

}  // namespace

// The whole base name must match: "wads/DOOM2.WAD" gives Doom2, "mydoom2.wad" gives Unknown.
Game GameOfWadName(const std::string& name) {
    std::string base = Lower(BaseName(name));
    for (const IwadName& iwad : Iwads) {
        if (base == iwad.name) return iwad.game;
    }
    return Game::Unknown;
}

KnownGame KnowGame(Savegame& save, const std::string& saveFileName,
                   const std::vector<std::string>& givenWads) {
    if (save.layout->onlyGame != Game::Unknown) {
        return {save.layout->onlyGame, std::string("a ") + save.layout->name + " save"};
    }
    for (const std::string& wad : WadNames(save)) {
        if (Game game = GameOfWadName(wad); game != Game::Unknown) {
            return {game, "the save names " + wad};
        }
    }
    if (auto folder = FolderWad(saveFileName)) {
        if (Game game = GameOfWadName(*folder); game != Game::Unknown) {
            return {game, "the save's folder is named after " + *folder};
        }
    }
    bool ok = true;
    std::int64_t episode = HeaderNumber(save, FieldId::Episode, ok);
    std::int64_t map = HeaderNumber(save, FieldId::Map, ok);
    // Map 12 settles DOOM II even if the episode is 2, as this test comes first. Episode 1 with
    // map 7 passes both tests and stays open.
    if (ok && map > 9) return {Game::Doom2, "DOOM has no map " + std::to_string(map)};
    if (ok && episode > 1) return {Game::Doom, "DOOM II has no episode " + std::to_string(episode)};
    for (const std::string& wad : givenWads) {
        if (Game game = GameOfWadName(wad); game != Game::Unknown) {
            return {game, "--wad " + BaseName(wad)};
        }
    }
    if (!ok || givenWads.empty()) return {};
    // The map's own lump in the WADs given: the last WAD that has either name.
    const std::string doomName = MapName(Game::Doom, episode, map);
    const std::string doom2Name = MapName(Game::Doom2, episode, map);
    KnownGame known;
    for (const std::string& given : givenWads) {
        auto path = ResolveGivenWad(given);
        auto source = OpenWadFile(path.value_or(given));
        // A fresh set for each WAD, so the lump tests below answer for that WAD alone.
        WadSet wads;
        if (!source || !wads.Add(std::move(*source))) continue;
        bool doom = wads.HasLump(doomName);
        bool doom2 = wads.HasLump(doom2Name);
        // A WAD with both names or neither proves nothing and leaves an earlier WAD's answer
        // standing.
        if (doom != doom2) {
            known = {doom2 ? Game::Doom2 : Game::Doom,
                     BaseName(given) + " has " + (doom2 ? doom2Name : doomName)};
        }
    }
    return known;
}

std::string MapName(Game game, std::int64_t episode, std::int64_t map) {
    char doom[32];
    char doom2[32];
    std::snprintf(doom, sizeof doom, "E%lldM%lld", static_cast<long long>(episode),
                  static_cast<long long>(map));
    // Pads to two digits: map 7 gives "MAP07", beside "E1M7" for episode 1.
    std::snprintf(doom2, sizeof doom2, "MAP%02lld", static_cast<long long>(map));
    switch (game) {
        case Game::Doom:
            return doom;
        case Game::Doom2:
            return doom2;
        default:
            return std::string(doom) + " or " + doom2;
    }
}

std::string SaveMapName(Savegame& save, const std::string& saveFileName,
                        const std::vector<std::string>& givenWads) {
    bool ok = true;
    std::int64_t episode = HeaderNumber(save, FieldId::Episode, ok);
    std::int64_t map = HeaderNumber(save, FieldId::Map, ok);
    // Checked before naming, or an unreadable number could pass as a real map.
    if (!ok) return "?";
    return MapName(KnowGame(save, saveFileName, givenWads).game, episode, map);
}

}  // namespace talviron
