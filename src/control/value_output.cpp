/*
 * Writes a save's values in two forms, labelled lines for people and one JSON object for programs.
 * Both give the header first and then select each player in turn, reading that player's rows from
 * the session as they go. PlayerRows picks the rows for both, so they differ only in how they
 * treat rows the layout does not place. The labelled lines are also what --diff splits and
 * compares, so their shape matters beyond the screen.
 */
#include "control/value_output.hpp"

#include <ostream>
#include <string>

#include "control/field_names.hpp"
#include "control/output_text.hpp"
#include "session/intermission.hpp"
#include "session/row_values.hpp"
#include "session/shown_names.hpp"

namespace talviron {
namespace {

std::string HeaderText(Session& session, FieldId id) {
    return std::string(UpToZero(ReadTextField(session, id)));
}

// A failed read becomes null, so it cannot be mistaken for a stored 0.
std::string NumberJson(const NumberRead& read) {
    return read.ok ? std::to_string(read.value) : "null";
}

std::string WadsJson(const std::vector<std::string>& wads) {
    std::string list;
    for (const std::string& wad : wads) list += (list.empty() ? "" : ", ") + JsonSavegameText(wad);
    return list;
}

std::string TotalsJson(const std::optional<LevelTotals>& totals) {
    if (!totals) return "null";
    return "{\"kills\": " + std::to_string(totals->kills) +
           ", \"items\": " + std::to_string(totals->items) +
           ", \"secrets\": " + std::to_string(totals->secrets) + "}";
}

std::string WadNotUsedJson(const std::string& why) {
    return why.empty() ? "null" : JsonFileName(why);
}

// ok is tested first, since a value that was not read has no meaning. A flag then gives true or
// false and a number its digits.
std::string RowJson(const RowValue& v) {
    if (!v.ok) return "null";
    if (!v.isNumber) return v.value != 0 ? "true" : "false";
    return std::to_string(v.value);
}

}  // namespace

// The pointers lead to the rows of the status table itself; the caller does not own them.
std::vector<const StatusRow*> PlayerRows(const Layout& layout, bool unknownToo) {
    std::vector<const StatusRow*> rows;
    for (const StatusRow& row : AllStatusRows()) {
        const Field* field = FindField(layout, row.field);
        // Header fields are in the layout too, so the scope is tested to keep them out of each
        // player's rows.
        bool known = field != nullptr && field->scope == Scope::Player;
        // A later version's values are printed as unknown, and left out of
        // the JSON, which holds only values the file vouches for.
        bool unknown = unknownToo && field == nullptr && IsPlayerField(row.field) &&
                       ShowsField(layout, row.field);
        if (known || unknown) rows.push_back(&row);
    }
    return rows;
}

void PrintValues(Session& session, const std::vector<int>& players, std::ostream& out) {
    out << "File: " << EscapedName(session.fileName) << '\n'
        << "Ver: " << AsGlyphs(UpToZero(VersionText(session))) << " (" << session.save.layout->name
        << ")\n"
        << "Game Desc: " << AsGlyphs(HeaderText(session, FieldId::Description)) << '\n'
        << "Map: " << MapText(session) << '\n'
        << "Episode: " << EpisodeText(session) << '\n'
        << "Skill: " << SkillText(session) << '\n';
    // The line is left out when no names are found, so --diff shows "(none)" for a save without
    // them.
    if (std::vector<std::string> wads = WadNames(session.save); !wads.empty()) {
        out << "WAD:";
        for (const std::string& wad : wads) out << ' ' << AsGlyphs(wad);
        out << '\n';
    }
    if (auto time = TimeTally(session)) out << time->label << ": " << time->value << '\n';
    for (int player : players) {
        // The reads below work on the selected player, so this must come first in each round. It
        // also leaves the last player printed as the selected one.
        SelectPlayer(session, player);
        // Indexes start at 0 and shown numbers at 1. --diff looks for this label to find where the
        // header ends, so no header line may be called "Player".
        out << "Player: " << player + 1 << " of " << session.lastPlayer + 1 << '\n';
        for (const StatusRow* row : PlayerRows(*session.save.layout, true)) {
            out << LabelOf(*row) << ": " << RowValueText(ReadRowValue(session, *row)) << '\n';
        }
        // A body that cannot be found drops the whole line, where the JSON keeps its keys and
        // gives null.
        if (auto at = ReadBodyPosition(session.save, session.current)) {
            out << "Position: x " << MapUnitsText(at->x) << ", y " << MapUnitsText(at->y) << ", z "
                << MapUnitsText(at->z) << ", angle " << DegreesText(at->angle) << '\n';
        }
        for (const Tally& tally : CountTallies(session)) {
            out << tally.label << ": " << tally.value << '\n';
        }
    }
}

void PrintJson(Session& session, const std::vector<int>& players, std::ostream& out) {
    const Layout& layout = *session.save.layout;
    // Outside its strings the object is laid out with spaces and newlines only, the two characters
    // that are dropped when several files are printed one object to a line.
    out << "{\n"
        << "  \"file\": " << JsonFileName(session.fileName) << ",\n"
        << "  \"layout\": \"" << layout.name << "\",\n"
        << "  \"version\": " << JsonSavegameText(UpToZero(VersionText(session))) << ",\n"
        << "  \"description\": " << JsonSavegameText(HeaderText(session, FieldId::Description))
        << ",\n"
        << "  \"map\": " << NumberJson(ReadNumberField(session, FieldId::Map)) << ",\n"
        << "  \"map-name\": " << JsonSavegameText(MapText(session)) << ",\n"
        << "  \"episode\": " << NumberJson(ReadNumberField(session, FieldId::Episode)) << ",\n"
        << "  \"skill\": " << NumberJson(ReadNumberField(session, FieldId::Skill)) << ",\n"
        << "  \"level-time\": " << NumberJson(ReadNumberField(session, FieldId::LevelTime)) << ",\n"
        << "  \"totals\": " << TotalsJson(TotalsAtHand(session)) << ",\n"
        << "  \"wad-not-used\": " << WadNotUsedJson(WadNotUsed(session)) << ",\n"
        << "  \"wads\": [" << WadsJson(WadNames(session.save)) << "],\n"
        << "  \"read-only\": "
        << (session.save.readOnly ? JsonSavegameText(*session.save.readOnly) : "null") << ",\n"
        << "  \"last-player\": " << session.lastPlayer + 1 << ",\n"
        << "  \"players\": [";
    // Put before each player, not after, so no comma trails: the first gets a bare newline and the
    // others a comma as well.
    const char* playerSeparator = "\n";
    for (int player : players) {
        SelectPlayer(session, player);
        out << playerSeparator << "    {\n      \"player\": " << player + 1;
        for (const StatusRow* row : PlayerRows(layout, false)) {
            RowValue v = ReadRowValue(session, *row);
            out << ",\n      \"" << FieldName(*row) << "\": " << RowJson(v);
            // A layout without bodies has no such key at all; null means that the layout has one
            // but no value was obtained.
            if (row->field == FieldId::Health && layout.body != nullptr) {
                out << ",\n      \"body-health\": " << (v.body ? std::to_string(*v.body) : "null");
            }
            if (row->field == FieldId::Health) {
                // Three outcomes: a health that was not read leaves it unknown whether the player
                // is dead, so the answer is null, not false.
                out << ",\n      \"dead\": " << (!v.ok ? "null" : v.dead ? "true" : "false");
            }
        }
        for (auto [name, id] :
             {std::pair{"kills", FieldId::Kills}, std::pair{"items", FieldId::Items},
              std::pair{"secrets", FieldId::Secrets}}) {
            // A counter the layout lacks is left out, while one that is there but fails to read is
            // null.
            if (FindField(layout, id) == nullptr) continue;
            out << ",\n      \"" << name << "\": " << NumberJson(ReadNumberField(session, id));
        }
        if (layout.body != nullptr) {
            auto at = ReadBodyPosition(session.save, session.current);
            // The text goes out without quotes, so it must already be a valid JSON number. With no
            // position all four keys are null.
            auto put = [&](const char* name, const std::string& text) {
                out << ",\n      \"" << name << "\": " << (at ? text : "null");
            };
            // The test is needed here as well, because the argument is worked out before put runs
            // and an empty at must not be dereferenced.
            put("x", at ? MapUnitsText(at->x) : "");
            put("y", at ? MapUnitsText(at->y) : "");
            put("z", at ? MapUnitsText(at->z) : "");
            put("angle", at ? DegreesText(at->angle) : "");
        }
        out << "\n    }";
        playerSeparator = ",\n";
    }
    out << "\n  ]\n}\n";
}

}  // namespace talviron
