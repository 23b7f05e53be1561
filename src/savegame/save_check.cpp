/*
 * Reads through a savegame and reports what a game loading it would trip over, as findings with
 * offsets. CheckSave first rules out files that cannot be read or recognised, then Checker finds
 * the end of the player records, walks the thinkers from a start computed from the map or searched
 * for, and tests the record and body of each present player. The walk has to come before the
 * players, because it collects the map objects among which their bodies are looked up. Findings
 * gather in one list that is sorted at the end, and a failed read of the walked bytes throws them
 * all away.
 */
#include "savegame/save_check.hpp"

#include <algorithm>
#include <array>
#include <numeric>

#include "savegame/game_limits.hpp"
#include "savegame/index_check.hpp"
#include "savegame/map_geometry.hpp"
#include "savegame/thinker_walk.hpp"
#include "savegame/wad_search.hpp"

namespace talviron {
namespace {

// Per player, the map objects naming them in file order: the last is the body.
using Objects = std::array<std::vector<std::int64_t>, MaxPlayers>;

// Every player_t keeps the pending weapon right after the ready one.
constexpr std::int64_t PendingAfterReady = 4;

// Rounds up to the next multiple of four: 1001 gives 1004, and 1004 stays as it is.
std::int64_t Padded(std::int64_t at) {
    return (at + 3) & ~std::int64_t{3};
}

// Falls back to 1 where the layout has no such field or it cannot be read, so a format without an
// episode number still yields a map name to look up.
int HeaderNumber(Savegame& save, FieldId id) {
    auto address = AddressOf(save, id);
    if (!address) return 1;
    NumberRead read = ReadField(save.file, *address);
    return read.ok ? static_cast<int>(read.value) : 1;
}

// Either counts is set and the map can be used, or error says why not. map and wads may be filled
// in beside an error, so counts is the member to test.
struct MapFound {
    std::optional<MapCounts> counts{};
    std::string map{};
    std::vector<std::string> wads{};
    std::string error{};
};

MapFound FindMap(Savegame& save, const CheckOptions& options) {
    if (!options.findWads) return {.error = "no WAD was looked for"};
    auto choice = ChooseWads(save, options.fileName, options.wads);
    if (!choice) return {.error = choice.Reason()};
    WadSet wads;
    // The WADs are added in the order ChooseWads gives them, and the first that cannot be opened
    // or added ends the search: counts from an incomplete set could belong to a different version
    // of the map.
    for (const std::string& path : choice->paths) {
        auto source = OpenWadFile(path);
        if (!source) return {.error = source.Reason()};
        if (auto added = wads.Add(std::move(*source)); !added) return {.error = added.Reason()};
    }
    MapFound found{.map = MapLumpName(wads, HeaderNumber(save, FieldId::Episode),
                                      HeaderNumber(save, FieldId::Map)),
                   .wads = choice->paths};
    Result<MapCounts> counts = CountMap(wads, found.map);
    if (!counts) {
        found.error = counts.Reason();
        return found;
    }
    found.counts = *counts;
    return found;
}

// Joins with a comma and a space, so "a.wad" and "b.wad" give "a.wad, b.wad"; no names give an
// empty string.
std::string List(const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
    return list;
}

// One check of one save. It holds references to the save, the bytes and the options, so these must
// outlive it, and Run moves its results out, so an instance serves for a single run.
class Checker {
  public:
    Checker(Savegame& save, SaveBytes& bytes, const CheckOptions& options)
        : save_(save), b_(bytes), size_(bytes.Size()), options_(options), out_(size_) {}

    SaveCheck Run() {
        const Layout& layout = *save_.layout;
        recordsEnd_ = RecordsEnd(save_);
        // Records that run past the file leave nothing behind them to walk, and their fields would
        // be read beyond the end, so the check stops with the header. Records that end exactly at
        // the file's end go on.
        if (recordsEnd_ > size_) {
            out_.Add(size_, FindingKind::PastEnd,
                     "the players' records end at " + std::to_string(recordsEnd_) +
                         ", past the end of the file (" + std::to_string(size_) + " bytes)");
            result_.coverage = "header";
            return Done();
        }
        if (layout.thinkers != nullptr && layout.check != nullptr && layout.body != nullptr) {
            result_.coverage = layout.check->coverage;
            Thinkers();
        } else {
            NotWalked();
        }
        // Runs whether or not the thinkers were walked: the records can be tested alone, and Body
        // passes over its own tests when no objects were collected.
        Players();
        return Done();
    }

  private:
    SaveCheck Done() {
        result_.problems = std::move(out_.List());
        // The whole file's notes first, then by offset.
        std::stable_sort(result_.problems.begin(), result_.problems.end(),
                         [](const CheckProblem& a, const CheckProblem& c) {
                             // A finding without an offset counts as -1 and so sorts before one at
                             // 0. The sort is stable, which keeps findings at the same offset in
                             // the order they were added.
                             return a.offset.value_or(-1) < c.offset.value_or(-1);
                         });
        return std::move(result_);
    }

    const Layout& L() const { return *save_.layout; }

    // A format whose thinkers are not known: said, so that no one takes
    // the lack of problems for a walk to the end.
    void NotWalked() {
        // Without known player fields even the records go unchecked, so the coverage is narrower
        // and the note stands at the start of the records, not at their end.
        if (L().playerFields.empty()) {
            result_.coverage = "header";
            out_.Add(save_.anchors.recordsStart, FindingKind::NotWalked,
                     "not checked past the header: " +
                         save_.readOnly.value_or(std::string("the records of ") + L().name +
                                                 " saves are not known"));
            return;
        }
        result_.coverage = "header, records";
        out_.Add(recordsEnd_, FindingKind::NotWalked,
                 std::string("not checked past the players' records: the thinkers of ") + L().name +
                     " saves are not walked");
    }

    // Chooses how the start of the thinkers is found: computed from the map's counts when there
    // are any, otherwise by trying candidates. With no line record size the length of the world
    // cannot be computed, so no WAD is looked for.
    void Thinkers() {
        MapFound found = L().body->lineRecord > 0
                             ? FindMap(save_, options_)
                             : MapFound{.error = std::string("the world's records of ") + L().name +
                                                 " saves are not measured"};
        // Once the map gives counts its result is final: a walk that breaks is reported and not
        // tried again by searching, which could hide the fault behind another start.
        if (found.counts) {
            result_.map = found.map;
            result_.wads = found.wads;
            WithMap(*found.counts);
            return;
        }
        // A WAD given with --wad that gives no map is said, even when the
        // walk finds the thinkers without it: the user asked for it.
        const bool given = !options_.wads.empty() && options_.findWads;
        if (given) {
            out_.AddWhole(FindingKind::MapUnusable, "the WAD given was not used: " + found.error);
        }
        // The reason is left out of this message when no WAD was to be looked for, or when the
        // note about the given WAD has just stated it.
        if (!WithoutMap()) {
            std::string why =
                found.error == "no WAD was looked for" || given ? "" : " (" + found.error + ")";
            out_.AddWhole(FindingKind::ThinkersNotChecked,
                          "thinkers not checked: the map is needed (give --wad)" + why);
        }
    }

    // Where the format pads, the world starts at the next multiple of four after the records.
    // WithMap and TakeStart both measure from here, so the two ways agree on the world's size.
    std::int64_t WorldStart() const {
        return L().check->worldPadded ? Padded(recordsEnd_) : recordsEnd_;
    }

    // The world's records walked as the loader reads them, then the thinkers
    // from the first class byte after them.
    void WithMap(const MapCounts& counts) {
        const BodyRule& world = *L().body;
        std::int64_t from = WorldStart();
        std::int64_t bytes = WorldRecordBytes(world, counts.sectors, counts.lines, counts.sides);
        // With records ending at 1001 and a padded world, from is 1004; a world of 5000 bytes and
        // an afterWorld of 0 then put the first thinker at 6004.
        std::int64_t start = from + bytes + world.afterWorld;
        out_.AddWhole(FindingKind::MapUsed,
                      "walked with the map " + result_.map + " of " + List(result_.wads) + ": " +
                          std::to_string(counts.sectors) + " sectors, " +
                          std::to_string(counts.lines) + " lines, " + std::to_string(counts.sides) +
                          " sides; the world is " + std::to_string(bytes) + " bytes from " +
                          std::to_string(from) + ", the thinkers start at " +
                          std::to_string(start));
        // A start equal to the size is reported too, since not even one class byte would be left
        // to read. The finding stands at the world's beginning, where the bytes start to be too
        // few.
        if (start >= size_) {
            out_.Add(from, FindingKind::PastEnd,
                     "the world of " + result_.map + " (" + std::to_string(bytes) + " bytes from " +
                         std::to_string(from) +
                         ") and the thinkers after it run past the end of the file (" +
                         std::to_string(size_) + " bytes)");
            return;
        }
        ThinkerWalk walk =
            WalkThinkersFrom(b_, start, size_, *L().body, *L().thinkers, counts.sectors);
        // Returning here leaves objectsKnown_ false, so a walk cut short does not make Body report
        // players whose objects lie beyond the break. It also keeps listEnd from being read after
        // a broken walk.
        if (walk.broken) {
            out_.Add(walk.broken->offset, walk.broken->kind, walk.broken->message);
            return;
        }
        // The tail check needs the map's sector and block counts and the number of objects walked,
        // so it can run only on this path; formats without one get the plain test of the ending
        // that TakeStart uses.
        if (L().check->tail != nullptr) {
            L().check->tail(
                b_, *walk.listEnd,
                MapTail{.sectors = counts.sectors, .blocks = counts.blocks, .mobjs = walk.mobjs},
                out_);
        } else {
            L().check->ends(b_, *walk.listEnd, out_);
        }
        KnowObjects(walk);
        CheckThinkerIndices(b_, walk, {.layout = L(), .map = counts, .mapName = result_.map}, out_);
    }

    // A candidate start is taken only when the world before it can be the
    // format's (a whole number of its records' sizes) and the walk from it
    // reaches the end marker with nothing the game would stop on.
    bool WithoutMap() {
        // Keeps the answer for the candidate tried last, which is also handed back to
        // ForChainStarts.
        bool found = false;
        ForChainStarts(b_, recordsEnd_, *L().body, *L().thinkers,
                       [&](std::int64_t start) { return found = TakeStart(start); });
        return found;
    }

    bool TakeStart(std::int64_t start) {
        const BodyRule& world = *L().body;
        // Without the line and side records' sizes, any world size.
        const std::int64_t unit =
            world.lineRecord == 0
                ? 1
                : std::gcd(std::gcd(int{world.sectorRecord}, world.lineRecord), world.sideRecord);
        // Turns the sum in WithMap around: the candidate start, less afterWorld and the world's
        // beginning, leaves the size the world would have.
        std::int64_t bytes = start - world.afterWorld - WorldStart();
        // Any mix of whole records is a multiple of the sizes' greatest common divisor. Were the
        // sizes 14, 6 and 10, the unit would be 2 and a world of 5001 bytes would be refused. This
        // costs no reading, so it comes before the walk; a unit of 0 is kept out of the division.
        if (bytes < 0 || (unit > 0 && bytes % unit != 0)) return false;
        ThinkerWalk walk =
            WalkThinkersFrom(b_, start, size_, *L().body, *L().thinkers, std::nullopt);
        if (walk.broken) return false;
        // Kept apart from out_ so that a refused candidate leaves no findings behind. Only when
        // the ending has no errors are its remaining notes moved over.
        Findings ends(size_);
        L().check->ends(b_, *walk.listEnd, ends);
        if (ends.HasErrors()) return false;
        out_.AddWhole(FindingKind::FoundWithoutMap,
                      "walked without the map: the thinkers start at " + std::to_string(start) +
                          " (the world is " + std::to_string(bytes) + " bytes from " +
                          std::to_string(WorldStart()) +
                          "), where the walk reaches the end marker");
        for (CheckProblem& p : ends.List()) out_.List().push_back(std::move(p));
        KnowObjects(walk);
        CheckThinkerIndices(b_, walk, {.layout = L(), .map = std::nullopt, .mapName = ""}, out_);
        return true;
    }

    // MobjPlayer gives 1 to 4, or 0 for an object that names nobody, hence the p - 1. Objects are
    // appended in the order of the walk, which Body relies on when it takes the last one.
    void KnowObjects(const ThinkerWalk& walk) {
        for (std::int64_t m : walk.mobjs) {
            if (std::uint32_t p = MobjPlayer(b_, m, *L().body); p != 0) {
                objects_[p - 1].push_back(m);
            }
        }
        objectsKnown_ = true;
    }

    // Empty when the layout lacks the field or the read fails, and then at is left untouched. Use
    // the offset only after testing the value.
    std::optional<std::int64_t> Value(FieldId id, PlayerRef player, std::int64_t* at = nullptr) {
        auto address = AddressOf(save_, id, player);
        if (!address) return std::nullopt;
        NumberRead read = ReadField(save_.file, *address);
        if (!read.ok) return std::nullopt;
        if (at != nullptr) *at = address->position;
        return read.value;
    }

    void Players() {
        Presence presence = ReadPresence(save_);
        for (int p = 0; p < MaxPlayers; ++p) {
            if (!presence[static_cast<std::size_t>(p)]) continue;
            // The reference carries two numbers: recordSlot finds the player's record in the file,
            // while index is the player's own number, used for the presence flag and the collected
            // objects. They need not be equal.
            PlayerRef ref = PlayerAt(save_, p);
            Record(ref, "player " + std::to_string(p + 1));
            if (L().check != nullptr) {
                CheckRecordIndices(b_, RecordStart(L(), save_.anchors, ref.recordSlot),
                                   "player " + std::to_string(p + 1),
                                   {.layout = L(), .map = std::nullopt, .mapName = ""}, out_);
                Divisors(RecordStart(L(), save_.anchors, ref.recordSlot),
                         "player " + std::to_string(p + 1));
            }
            Body(ref, "player " + std::to_string(p + 1));
        }
    }

    void Weapons(PlayerRef ref, const std::string& who) {
        std::int64_t at = 0;
        auto ready = Value(FieldId::ReadyWeapon, ref, &at);
        if (ready && (*ready < 0 || *ready >= GameWeapons)) {
            out_.Add(at, FindingKind::Records,
                     who + "'s ready weapon is " + std::to_string(*ready) + " (at " +
                         std::to_string(at) +
                         "), not one of the game's nine: the game reads its weapon table with it");
        }
        // The pending weapon is located from the ready weapon's offset, so without that field
        // there is nothing to measure from, and the tests below are passed over as well.
        if (!ready) return;
        std::int64_t pendingAt = at + PendingAfterReady;
        if (pendingAt + 4 > size_) return;
        std::int64_t pending = b_.I32(pendingAt);
        // NoWeaponChange lies outside the weapon numbers but is a proper value here, unlike for
        // the ready weapon, which must be a real weapon.
        if ((pending < 0 || pending >= GameWeapons) && pending != NoWeaponChange) {
            out_.Add(pendingAt, FindingKind::Records,
                     who + "'s pending weapon is " + std::to_string(pending) + " (at " +
                         std::to_string(pendingAt) +
                         "), neither one of the game's nine nor 10 (no change): the game reads "
                         "its weapon table with it");
        }
        if (L().check == nullptr) return;
        for (const NamedWeapon& weapon : L().check->ownedDrawnBy) {
            auto address = AddressOf(save_, weapon.owned, ref);
            if (!address || address->position + 4 > size_) continue;
            // The whole slot, whatever width the field shows of it.
            std::int64_t owned = b_.I32(address->position);
            if (owned >= -1 && owned <= 1) continue;
            out_.Add(address->position, FindingKind::Records,
                     who + "'s " + weapon.name + " owned is " + std::to_string(owned) + " (at " +
                         std::to_string(address->position) +
                         "), not 0 or 1: the status bar draws the weapon's number with it, one "
                         "of two pictures");
        }
    }

    void Divisors(std::int64_t record, const std::string& who) {
        for (const RecordDivisor& d : L().check->recordDivisors) {
            std::int64_t at = record + d.at, whileAt = record + d.whileAt;
            // Both numbers must lie within the file: bytes outside it read as 0, and a divisor
            // read that way would look like a fault in the record.
            if (at + 4 > size_ || whileAt + 4 > size_) continue;
            std::int64_t divisor = d.width == 1 ? b_.U8(at) : b_.I32(at);
            std::int64_t running = b_.I32(whileAt);
            // A zero divisor matters only while the other number is not zero: 0 beside 0 passes, 0
            // beside 35 is reported.
            if (divisor != 0 || running == 0) continue;
            out_.Add(at, FindingKind::Records,
                     who + "'s " + d.what + " is 0 (at " + std::to_string(at) + ") while " +
                         d.whileWhat + " is " + std::to_string(running) + " (at " +
                         std::to_string(whileAt) +
                         "): the game divides by it on every tic (a crash)");
        }
    }

    void Record(PlayerRef ref, const std::string& who) {
        // at is reused by several tests below, and each message uses it only after its own Value
        // call has succeeded and set it.
        std::int64_t at = 0, typeAt = 0;
        Weapons(ref, who);
        if (auto fist = Value(FieldId::Fist, ref, &at); fist && *fist == 0) {
            out_.Add(at, FindingKind::Fist,
                     who + " does not own the fist (at " + std::to_string(at) +
                         "), which the game always gives");
        }
        // The game compares the state with its three and plays any other
        // as alive (Chocolate Doom, Woof! and DSDA-Doom are seen to).
        if (auto state = Value(FieldId::PlayerState, ref, &at);
            state && (*state < 0 || *state >= GamePlayerStates)) {
            out_.Add(at, FindingKind::PlayerState,
                     who + "'s state is " + std::to_string(*state) + " (at " + std::to_string(at) +
                         "), none of the game's 0 (alive), 1 (dead) and 2 (to be reborn): the "
                         "game plays it as alive");
        }
        auto armour = Value(FieldId::Armor, ref, &at);
        auto type = Value(FieldId::ArmorType, ref, &typeAt);
        // Points without a type are reported at the type's offset, since that is the value out of
        // place; a type without points passes.
        if (armour && type && *armour > 0 && *type == 0) {
            out_.Add(typeAt, FindingKind::ArmourType,
                     who + " has " + std::to_string(*armour) + " armor points (at " +
                         std::to_string(at) + ") but no armor type (0 at " +
                         std::to_string(typeAt) + "): the game takes no damage off without a type");
        }
        for (const AmmoRule& ammo : GameAmmo) {
            std::int64_t countAt = 0, maxAt = 0;
            auto count = Value(ammo.count, ref, &countAt);
            auto max = Value(ammo.max, ref, &maxAt);
            // The two ammunition tests are independent. If the normal maximum were 200, a count of
            // 150 with a maximum of 100 would give both findings; a count equal to its maximum
            // gives none.
            if (count && max && *count > *max) {
                out_.Add(countAt, FindingKind::AmmoAboveMax,
                         who + "'s " + ammo.name + " are " + std::to_string(*count) + " (at " +
                             std::to_string(countAt) + "), above their maximum " +
                             std::to_string(*max) + " (at " + std::to_string(maxAt) + ")");
            }
            if (max && *max < ammo.normal) {
                out_.Add(maxAt, FindingKind::MaxBelowNormal,
                         who + "'s maximum of " + ammo.name + " is " + std::to_string(*max) +
                             " (at " + std::to_string(maxAt) + "), below the normal " +
                             std::to_string(ammo.normal));
            }
        }
    }

    void Body(PlayerRef ref, const std::string& who) {
        const BodyRule* rule = L().body;
        // Without a finished walk an empty list says nothing about the player, so no missing body
        // is reported.
        if (rule == nullptr || !objectsKnown_) return;
        const std::vector<std::int64_t>& named = objects_[static_cast<std::size_t>(ref.index)];
        if (named.empty()) {
            auto flag = AddressOf(save_, PresenceField(ref.index));
            // The finding points at the presence flag that claims the player, or at the end of the
            // records where the layout has no such flag.
            std::int64_t at = flag ? flag->position : recordsEnd_;
            out_.Add(at, FindingKind::NoBody,
                     who + " is marked present (at " + std::to_string(at) +
                         ") but no map object after the records (from " +
                         std::to_string(recordsEnd_) + ") is their body");
            return;
        }
        std::int64_t body = named.back();
        // More than one object is noted but does not end the test: the health comparison goes on
        // with the last.
        if (named.size() > 1) {
            std::string list;
            for (std::int64_t m : named) list += (list.empty() ? "" : ", ") + std::to_string(m);
            out_.Add(named.front(), FindingKind::VoodooDoll,
                     std::to_string(named.size()) + " map objects name " + who + " (at " + list +
                         "): the last, at " + std::to_string(body) +
                         ", is the body; the others are voodoo dolls");
        }
        std::int64_t healthAt = body + rule->health;
        std::int64_t recordAt = 0;
        auto record = Value(FieldId::Health, ref, &recordAt);
        // A dead player: the game clamps the record's health at 0 and
        // leaves the body's below it (P_DamageMobj), so that pair is sound.
        bool dead = record && *record == 0 && healthAt + 4 <= size_ && b_.I32(healthAt) < 0;
        // A record of 0 with a body of -12 passes as a dead player; 0 with 5, or 100 with 80, is
        // reported. A body whose health would lie past the file's end is not compared.
        if (record && healthAt + 4 <= size_ && b_.I32(healthAt) != *record && !dead) {
            out_.Add(healthAt, FindingKind::HealthApart,
                     who + "'s health is " + std::to_string(*record) + " in the record (at " +
                         std::to_string(recordAt) + ") but " + std::to_string(b_.I32(healthAt)) +
                         " in the body (at " + std::to_string(healthAt) + ")");
        }
    }

    Savegame& save_;
    SaveBytes& b_;
    std::int64_t size_;
    const CheckOptions& options_;
    // Built from size_, so size_ must stay declared before it.
    Findings out_;
    std::int64_t recordsEnd_ = 0;
    Objects objects_;
    // Tells a walk that found no player objects from one that was never finished, which objects_
    // alone cannot do.
    bool objectsKnown_ = false;
    SaveCheck result_;
};

}  // namespace

// The findings made here are kept in a list separate from the checker's, so they can still be
// reported when the checker's are dropped.
SaveCheck CheckSave(Savegame& save, const CheckOptions& options) {
    SaveCheck result;
    auto size = save.file.Size();
    Findings out(size.value_or(0));
    if (!size) {
        out.Add(0, FindingKind::Unreadable, "the file cannot be read");
        result.problems = std::move(out.List());
        return result;
    }
    if (save.layout->standIn) {
        // The version text's place, or the end of a file too short to hold it.
        out.Add(24, FindingKind::UnknownFormat,
                save.readOnly.value_or("not a savegame of a format this program knows"));
        result.problems = std::move(out.List());
        return result;
    }
    // Walked through the file's block reads: a file of any size costs the
    // memory of a small one.
    SaveBytes bytes(save.file, *size);
    result = Checker(save, bytes, options).Run();
    // Failed reads give zeros without stopping the walk, so this can be asked only after Run is
    // done.
    if (bytes.Failed()) {
        // What was walked is not the file: no finding of it stands.
        result = SaveCheck{};
        out.Add(0, FindingKind::Unreadable, "the file cannot be read");
        result.problems = std::move(out.List());
    }
    return result;
}

}  // namespace talviron
