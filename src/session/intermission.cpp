/*
 * Gathers the level time and a player's kills, items and secrets from the save as pairs of label
 * and text. The counts can be set against the map's totals, and the map for that sits in a cache
 * in the session, which MapAtHand fills and the other functions reach through it. A layout without
 * the time or kills field gives no such rows, while a field that cannot be read shows as "?".
 */
#include "session/intermission.hpp"

#include <cstdio>

#include "savegame/map_fit.hpp"
#include "savegame/map_names.hpp"
#include "savegame/wad_search.hpp"
#include "session/row_values.hpp"

namespace talviron {

// The pointer leads into the session's cache, so it must not be kept past a later call, which may
// replace the map there.
const MapData* MapAtHand(Session& session) {
    Result<WadChoice> wads = ChooseWads(session.save, session.fileName, session.wads);
    if (!wads) return nullptr;
    std::string key = std::to_string(session.save.file.Generation()) + "|" + MapText(session);
    // The key joins the file's generation, the map's name and the WAD paths, so a change in one of
    // them forces a new load.
    for (const std::string& path : wads->paths) key += "|" + path;
    if (key != session.mapCache.key) {
        Game game = KnowGame(session.save, session.fileName, session.wads).game;
        Result<SaveMap> load = LoadSaveMap(session.save, wads->paths, game);
        // A failed load is stored too, with its reason and no map, so the same key does not read
        // the WADs again.
        session.mapCache = {.key = key, .map = {}, .why = load ? "" : load.Reason()};
        if (load) session.mapCache.map = std::move(load->map);
    }
    return session.mapCache.map ? &*session.mapCache.map : nullptr;
}

std::string WhyNoMapAtHand(Session& session) {
    Result<WadChoice> wads = ChooseWads(session.save, session.fileName, session.wads);
    if (!wads) return wads.Reason();
    // MapAtHand runs first and brings the cache up to date, so the reason taken after it belongs
    // to the present save and WADs.
    return MapAtHand(session) != nullptr ? "" : session.mapCache.why;
}

std::string WadNotUsed(Session& session) {
    return session.wads.empty() ? "" : WhyNoMapAtHand(session);
}

std::optional<LevelTotals> TotalsAtHand(Session& session) {
    NumberRead skill = ReadNumberField(session, FieldId::Skill);
    if (!skill.ok) return std::nullopt;
    const MapData* map = MapAtHand(session);
    if (map == nullptr) return std::nullopt;
    Presence presence = ReadPresence(session.save);
    int players = 0;
    for (bool present : presence) players += present ? 1 : 0;
    return CountTotals(
        *map,
        {.skill = skill.value, .netgame = players > 1, .boom = session.save.layout->boomMaps});
}

std::string TimeText(std::int64_t tics) {
    // 35 tics make a second and a part of one is dropped: 5319 tics give 151 seconds, written
    // "2:31".
    std::int64_t seconds = tics / 35;
    char text[48];
    if (seconds >= 3600) {
        std::snprintf(
            text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
            static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                      static_cast<long long>(seconds % 60));
    }
    return text;
}

std::optional<Tally> TimeTally(Session& session) {
    if (!AddressOf(session.save, FieldId::LevelTime)) return std::nullopt;
    NumberRead time = ReadNumberField(session, FieldId::LevelTime);
    return Tally{"Time", time.ok ? TimeText(time.value) : "?"};
}

std::vector<Tally> CountTallies(Session& session, bool withTotals) {
    std::vector<Tally> tallies;
    // Kills stands for all three: without it the list is empty, while a missing items or secrets
    // field alone gives "?".
    if (!AddressOf(session.save, FieldId::Kills, session.current)) return tallies;
    std::optional<LevelTotals> totals;
    if (withTotals) totals = TotalsAtHand(session);
    const struct {
        const char* label;
        FieldId id;
        int LevelTotals::*total;
    } counts[] = {{"Kills", FieldId::Kills, &LevelTotals::kills},
                  {"Items", FieldId::Items, &LevelTotals::items},
                  {"Secrets", FieldId::Secrets, &LevelTotals::secrets}};
    for (const auto& count : counts) {
        NumberRead read = ReadNumberField(session, count.id);
        std::string value = NumberText(read);
        if (read.ok && totals) value += " / " + std::to_string((*totals).*count.total);
        tallies.push_back({count.label, value});
    }
    return tallies;
}

std::vector<Tally> IntermissionTallies(Session& session) {
    std::vector<Tally> tallies = CountTallies(session);
    if (auto time = TimeTally(session)) tallies.insert(tallies.begin(), *time);
    return tallies;
}

}  // namespace talviron
