/*
 * Judges the indices saved in a record by the table or map count each one would be looked up in,
 * and adds a finding for one outside its range. Both entry points build a Judge, whose Record
 * reads each listed index at the record's base plus its offset. One then picks the range by the
 * index's kind and hands the value to Table, Player or Counted. The bytes are only read, and the
 * results gather in the caller's Findings.
 */
#include "savegame/index_check.hpp"

#include <limits>

namespace talviron {
namespace {

// A DEHACKED lump numbers its entries with an int: no table grows past it.
constexpr std::int64_t LargestDehackedIndex = std::numeric_limits<std::int32_t>::max();
// The frame's bits below the full-bright flag (0x8000) number it.
constexpr std::int64_t FrameMask = 0x7fff;

// Gives null when the value would start before the file or run past its end, so a record cut short
// yields no value. Eight bytes are joined from two halves, low half first; any other width reads
// four bytes as signed.
std::optional<std::int64_t> Read(SaveBytes& b, std::int64_t at, int width) {
    if (at < 0 || at + width > b.Size()) return std::nullopt;
    if (width == 8) {
        auto low = std::uint64_t{b.U32(at)};
        auto high = std::uint64_t{b.U32(at + 4)};
        // Both halves are widened unsigned first, so the low one cannot spread a sign over the
        // high one: eight bytes of 0xff come back as -1.
        return static_cast<std::int64_t>(low | (high << 32));
    }
    return b.I32(at);
}

// "the map object at 96's type is 9999 (at 104)".
struct Said {
    // References, not copies: a Said must not outlive the call to One that made it.
    const std::string& whose;
    const SavedIndex& index;
    std::int64_t value;
    std::int64_t at;
    std::string Text() const {
        return whose + "'s " + index.what + " is " + std::to_string(value) + " (at " +
               std::to_string(at) + ")";
    }
};

// Holds references to the file, the scope and the findings, so it must not outlive them. The
// layout's check rules must be set before any index is judged, as One and Player dereference them
// without a test.
class Judge {
  public:
    Judge(SaveBytes& b, const IndexScope& scope, Findings& out) : b_(b), scope_(scope), out_(out) {}

    // The highest number a MapObject index may have. It has to be set before Record; left at 0,
    // only the index 0 passes.
    std::int64_t mapObjects = 0;

    void Record(std::int64_t base, std::span<const SavedIndex> indices, const std::string& whose) {
        for (const SavedIndex& index : indices) {
            std::int64_t at = base + index.at;
            auto value = Read(b_, at, index.width);
            // An index outside the file is passed over without a finding here.
            if (!value) continue;
            One(index, *value, at, whose);
        }
    }

  private:
    void One(const SavedIndex& index, std::int64_t v, std::int64_t at, const std::string& whose) {
        const CheckRules& rules = *scope_.layout.check;
        // Put into words only for a finding: most values are in range.
        const Said said{whose, index, v, at};
        switch (index.of) {
            case IndexOf::State:
                return Table(rules.tables.states, "states", v, at, said);
            case IndexOf::SpriteState:
                // Negative values mean none here as well, while for SpriteStateOrZero they go on
                // to Table and are reported as below 0.
                if (v <= 0) return;
                return Table(rules.tables.states, "states", v, at, said);
            case IndexOf::SpriteStateOrZero:
                if (v == 0) return;
                return Table(rules.tables.states, "states", v, at, said);
            case IndexOf::Type:
                return Table(rules.tables.types, "types of map object", v, at, said);
            case IndexOf::Sprite:
                return Table(rules.tables.sprites, "sprites", v, at, said);
            case IndexOf::Frame:
                // The mask drops the full-bright flag, so 0x8003 is judged as frame 3. The
                // finding's text still shows the value as saved.
                return Table(rules.tables.frames, "frames a sprite can have", v & FrameMask, at,
                             said);
            case IndexOf::Player:
                if (v <= 0) return;
                return Player(v, at, said);
            case IndexOf::PlayerOrZero:
                if (v == 0) return;
                return Player(v, at, said);
            case IndexOf::Sector:
                return Counted(scope_.map ? std::optional(scope_.map->sectors) : std::nullopt,
                               "sectors", v, at, said);
            case IndexOf::LineOrNone:
                // Only -1 stands for none: -2 falls through and is reported as below 0.
                if (v == -1) return;
                [[fallthrough]];
            case IndexOf::Line:
                return Counted(scope_.map ? std::optional(scope_.map->lines) : std::nullopt,
                               "lines", v, at, said);
            case IndexOf::MapObject:
                // Numbers count from 1, so the count itself is still a valid one: with 5 map
                // objects, 5 passes and 6 does not.
                if (v >= 0 && v <= mapObjects) return;
                out_.Add(at, FindingKind::Index,
                         said.Text() + ", not a map object's number (1 to " +
                             std::to_string(mapObjects) +
                             ", or 0 for none): the game's loader reads past its table of them");
                return;
        }
    }

    void Table(const GameTable& table, const char* what, std::int64_t v, std::int64_t at,
               const Said& said) {
        if (table.entries == 0) return;
        auto has = [&] { return std::to_string(table.entries) + " " + what; };
        // Surely broken: below 0, past what an int can number, or past a table that cannot grow.
        // With 100 entries, 99 passes both tests; 100 is an Index finding here if the table is
        // fixed, and an IndexPastBuiltIn below if a DEHACKED lump may add to it.
        if (v < 0 || (table.dehackedAdds && v > LargestDehackedIndex) ||
            (!table.dehackedAdds && v >= table.entries)) {
            out_.Add(at, FindingKind::Index,
                     said.Text() + ", " + (v < 0 ? "below 0" : "past the game's " + has()) +
                         ": the game reads other memory as its entry");
            return;
        }
        if (v >= table.entries) {
            out_.Add(at, FindingKind::IndexPastBuiltIn,
                     said.Text() + ", past the " + has() + " " + scope_.layout.name +
                         " has of its own: sound only in a game whose DEHACKED lump adds them, "
                         "without one the game reads other memory as its entry");
        }
    }

    void Player(std::int64_t v, std::int64_t at, const Said& said) {
        const GameTable& players = scope_.layout.check->tables.players;
        // Unlike the tables, players count from 1, so the number equal to the count is in range.
        // With the count unknown (0), nothing is judged.
        if (players.entries == 0 || (v >= 1 && v <= players.entries)) return;
        out_.Add(at, FindingKind::Index,
                 said.Text() + ", not one of the game's " + std::to_string(players.entries) +
                     " players (1 to " + std::to_string(players.entries) +
                     "): the game's loader makes the object that player's outside its table of "
                     "them");
    }

    // Without the map, only a number below 0 is surely out of it.
    void Counted(std::optional<std::int64_t> count, const char* what, std::int64_t v,
                 std::int64_t at, const Said& said) {
        // A number from 0 up gets past this line only when the count is known, which is what lets
        // the text below dereference it.
        if (v >= 0 && (!count || v < *count)) return;
        std::string where =
            v < 0 ? std::string("below 0")
                  : "and " + scope_.mapName + " has " + std::to_string(*count) + " " + what;
        out_.Add(at, FindingKind::Index,
                 said.Text() + ", " + where + ": the game reads other memory as its " +
                     (std::string(what) == "sectors" ? "sector" : "line"));
    }

    SaveBytes& b_;
    const IndexScope& scope_;
    Findings& out_;
};

}  // namespace

void CheckThinkerIndices(SaveBytes& file, const ThinkerWalk& walk, const IndexScope& scope,
                         Findings& out) {
    const ThinkerFormat& format = *scope.layout.thinkers;
    Judge judge(file, scope, out);
    // Set before the first Record, because a map object may name one that comes later in the list.
    judge.mapObjects = static_cast<std::int64_t>(walk.mobjs.size());
    for (std::int64_t m : walk.mobjs) {
        judge.Record(m, format.mobjIndices, "the map object at " + std::to_string(m));
    }
    for (const auto& [record, special] : walk.specialRecords) {
        judge.Record(record, special->indices,
                     std::string("the ") + special->name + " special at " + std::to_string(record));
    }
}

void CheckRecordIndices(SaveBytes& file, std::int64_t record, const std::string& who,
                        const IndexScope& scope, Findings& out) {
    // The Judge lives for this one call and its mapObjects stays 0, since no walk is given to
    // count them.
    Judge(file, scope, out).Record(record, scope.layout.check->recordIndices, who);
}

}  // namespace talviron
