/*
 * Compares two saves through the text that --print gives for them. ReadValues opens each file,
 * prints its header and each player in turn, and splits that text back into rows of label and
 * value. RunDiff then matches the rows by label, header first and players after. Nothing is
 * compared unless both files were read without a failure.
 */
#include "control/save_diff.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <utility>

#include "control/scripting.hpp"
#include "control/value_output.hpp"
#include "session/shown_names.hpp"

namespace talviron {
namespace {

constexpr int Same = 0;
constexpr int Different = 1;
constexpr int Trouble = 2;

using Rows = std::vector<std::pair<std::string, std::string>>;

struct Values {
    Rows header;
    std::map<int, Rows> players;  // by player index
};

// --print's lines, so that the two options never tell a value differently.
Rows PrintedRows(Session& session, const std::vector<int>& players) {
    std::ostringstream text;
    PrintValues(session, players, text);
    std::istringstream lines(text.str());
    Rows rows;
    for (std::string line; std::getline(lines, line);) {
        // The first ": " splits the line, so a value may hold another: "A: b: c" gives "A" and "b:
        // c".
        std::size_t colon = line.find(": ");
        if (colon == std::string::npos) {
            rows.emplace_back(line, "");
        } else {
            rows.emplace_back(line.substr(0, colon), line.substr(colon + 2));
        }
    }
    return rows;
}

std::optional<Values> ReadValues(const std::string& path, const FileOps& ops, std::ostream& err) {
    SaveFile file(path, ops, OpenMode::ReadOnly);
    if (auto opened = file.CheckOpenable(); !opened) {
        err << "talviron: " << EscapedName("cannot open " + path + ": " + opened.Reason()) << '\n';
        return std::nullopt;
    }
    Session session{.save = Savegame{.file = file}, .fileName = path};
    StartSession(session);
    Values values;
    // With no players given, PrintValues stops after the header. The file's name is dropped
    // because it tells nothing about the contents.
    for (auto& row : PrintedRows(session, {})) {
        if (row.first != "File") values.header.push_back(std::move(row));
    }
    for (int player : PlayersInSave(session)) {
        Rows rows = PrintedRows(session, {player});
        // The header again, then "Player: N of M": only what follows is the player's.
        auto start = std::find_if(rows.begin(), rows.end(),
                                  [](const auto& row) { return row.first == "Player"; });
        // Steps past the "Player" row itself, so a different last player in its "N of M" is not
        // reported under every player.
        if (start != rows.end()) ++start;
        values.players[player] = Rows(start, rows.end());
    }
    // Asked only after all the reads, since a failure in any of them would leave wrong or missing
    // rows to compare.
    if (auto failure = file.TakeFailure()) {
        err << "talviron: " << EscapedName(*failure) << '\n';
        return std::nullopt;
    }
    return values;
}

const std::string* Find(const Rows& rows, const std::string& label) {
    for (const auto& row : rows) {
        if (row.first == label) return &row.second;
    }
    return nullptr;
}

// The rows of either, in a's order and then b's own; printed when they differ.
bool PrintDifferences(const Rows& a, const Rows& b, const std::string& heading, std::ostream& out) {
    // Rows a, b against b, c give the order a, b, c; only the labels are used from here on.
    Rows labels = a;
    for (const auto& row : b) {
        if (Find(a, row.first) == nullptr) labels.push_back(row);
    }
    const std::string none = "(none)";
    bool any = false;
    for (const auto& [label, unused] : labels) {
        const std::string* from = Find(a, label);
        const std::string* to = Find(b, label);
        const std::string& left = from != nullptr ? *from : none;
        const std::string& right = to != nullptr ? *to : none;
        if (left == right) continue;
        // The heading waits for the first difference, so a player whose rows all match prints
        // nothing.
        if (!any && !heading.empty()) out << heading << '\n';
        any = true;
        out << label << ": " << left << " -> " << right << '\n';
    }
    return any;
}

}  // namespace

int RunDiff(const Request& request, std::ostream& out, std::ostream& err, const FileOps& fileOps) {
    std::optional<Values> a = ReadValues(request.fileName, fileOps, err);
    // Read even when the first file failed, so one run reports the trouble of both.
    std::optional<Values> b = ReadValues(request.otherFileName, fileOps, err);
    if (!a || !b) return Trouble;
    bool any = PrintDifferences(a->header, b->header, "", out);
    std::map<int, Rows> players = a->players;
    // insert keeps the entries already there, which makes this the union of the player numbers;
    // the rows themselves are looked up again below.
    players.insert(b->players.begin(), b->players.end());
    for (const auto& [player, unused] : players) {
        auto from = a->players.find(player);
        auto to = b->players.find(player);
        const Rows empty;
        std::string heading = "Player: " + std::to_string(player + 1);
        // The call stands before "|| any" on purpose: the other way round, the first difference
        // found would stop later players from being printed.
        any = PrintDifferences(from != a->players.end() ? from->second : empty,
                               to != b->players.end() ? to->second : empty, heading, out) ||
              any;
    }
    return any ? Different : Same;
}

}  // namespace talviron
