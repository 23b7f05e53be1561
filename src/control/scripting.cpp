#include "control/scripting.hpp"

#include <algorithm>
#include <optional>
#include <ostream>
#include <sstream>

#include "control/check_command.hpp"
#include "control/copy_player.hpp"
#include "control/list_command.hpp"
#include "control/program.hpp"
#include "control/save_diff.hpp"
#include "control/script_edits.hpp"
#include "control/value_output.hpp"
#include "savegame/wad_search.hpp"
#include "session/intermission.hpp"
#include "session/shown_names.hpp"

namespace talviron {
namespace {

std::string PlayerList(const std::vector<int>& players) {
    std::string list;
    for (int p : players) list += (list.empty() ? "" : ", ") + std::to_string(p + 1);
    return list;
}

// The players to show or edit: the one of --player, or every one in the save.
std::vector<int> ChosenPlayers(Session& session, const Request& request) {
    std::vector<int> players = PlayersInSave(session);
    if (!request.player) return players;
    const std::string& given = *request.player;
    int wanted = std::stoi(given) - 1;
    if (std::find(players.begin(), players.end(), wanted) == players.end()) {
        throw ScriptError{"player " + given + " is not in this savegame (it has player" +
                          (players.size() > 1 ? "s " : " ") + PlayerList(players) + ")"};
    }
    return {wanted};
}

}  // namespace

std::vector<int> PlayersInSave(Session& session) {
    Presence presence = ReadPresence(session.save);
    std::vector<int> players;
    for (int p = 0; p < MaxPlayers; ++p) {
        if (presence[static_cast<std::size_t>(p)]) players.push_back(p);
    }
    if (players.empty()) players.push_back(0);
    return players;
}

namespace {

// The JSON object on one line: the whitespace outside its strings dropped.
std::string Compact(const std::string& json) {
    std::string line;
    bool inString = false;
    for (std::size_t i = 0; i < json.size(); ++i) {
        char c = json[i];
        if (inString) {
            line += c;
            if (c == '\\') {
                line += json[++i];
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
            line += c;
        } else if (c != ' ' && c != '\n') {
            line += c;
        }
    }
    return line + '\n';
}

int RunOneFile(const Request& request, std::ostream& out, std::ostream& err,
               const FileOps& fileOps);

// Several files: each in turn, whatever becomes of the others.
int RunEachFile(const Request& request, std::ostream& out, std::ostream& err,
                const FileOps& fileOps) {
    int status = exit_status::Normal;
    bool first = true;
    for (const std::string& name : request.fileNames) {
        if (!out) return exit_status::CannotOpen;  // output that cannot be written: no more reads
        Request one = request;
        one.fileName = name;
        one.fileNames = {name};
        if (request.mode == Request::Mode::Print && !first) out << '\n';
        first = false;
        if (request.mode == Request::Mode::Json) {
            std::ostringstream object;
            int done = RunOneFile(one, object, err, fileOps);
            if (done == exit_status::Normal) out << Compact(object.str());
            if (done != exit_status::Normal) status = done;
        } else if (int done = RunOneFile(one, out, err, fileOps); done != exit_status::Normal) {
            status = done;
        }
    }
    return status;
}

int RunOneFile(const Request& request, std::ostream& out, std::ostream& err,
               const FileOps& fileOps) {
    const bool writes = request.mode == Request::Mode::Edit && !request.dryRun;
    SaveFile file(request.fileName, fileOps, writes ? OpenMode::ReadWrite : OpenMode::ReadOnly);
    // A dry run's writes stay in the journal, where its reads still see them.
    if (request.dryRun) file.Journal().Hold();
    if (auto opened = file.CheckOpenable(); !opened) {
        err << "talviron: "
            << EscapedName("cannot open " + request.fileName + ": " + opened.Reason()) << '\n';
        return exit_status::CannotOpen;
    }
    Session session{.save = Savegame{.file = file}, .fileName = request.fileName};
    session.wads = request.wads;
    // The whole run is one command: another run's edits of the same fields
    // come wholly before or after this one's reads and writes, and one
    // descriptor serves all of the file's reads, each byte read once.
    SaveFile::Command command(file, writes);
    try {
        StartSession(session);
        if (session.save.readOnly && request.mode != Request::Mode::Edit) {
            err << "talviron: " << EscapedName(session.fileName) << ": " << *session.save.readOnly
                << '\n';
        }
        // A WAD given for --print or --json that lacks this save's map is
        // said: its map's name and totals are then missing from the output.
        if (request.mode != Request::Mode::Edit) {
            if (std::string why = WadNotUsed(session); !why.empty()) {
                err << "talviron: "
                    << EscapedName(session.fileName + ": the WAD given was not used: " + why)
                    << '\n';
            }
        }
        std::vector<int> players = ChosenPlayers(session, request);
        switch (request.mode) {
            case Request::Mode::Edit:
                return RunEdits(session, request, players.front(), out, err);
            case Request::Mode::Print:
                PrintValues(session, players, out);
                break;
            default:
                PrintJson(session, players, out);
                break;
        }
    } catch (const ScriptError& error) {
        err << "talviron: " << EscapedName(error.message) << '\n';
        return exit_status::CannotOpen;
    }
    if (auto failure = file.TakeFailure()) {
        err << "talviron: " << EscapedName(*failure) << '\n';
        return exit_status::CannotOpen;
    }
    return exit_status::Normal;
}

}  // namespace

int RunScripting(const Request& request, std::ostream& out, std::ostream& err,
                 const FileOps& fileOps) {
    switch (request.mode) {
        case Request::Mode::Check:
            return RunCheck(request, out, err, fileOps);
        case Request::Mode::List:
            return RunList(request, out, err, fileOps);
        case Request::Mode::Diff:
            return RunDiff(request, out, err, fileOps);
        case Request::Mode::CopyPlayer:
            return RunCopyPlayer(request, out, err, fileOps);
        default:
            // A WAD given that cannot be used at all is the user's slip, said
            // before any file is read or written.
            if (Result<void> wads = CheckGivenWads(request.wads); !wads) {
                err << "talviron: " << EscapedName(wads.Reason()) << '\n';
                return exit_status::CannotOpen;
            }
            if (request.fileNames.size() > 1) return RunEachFile(request, out, err, fileOps);
            return RunOneFile(request, out, err, fileOps);
    }
}

int RunScripting(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                 const FileOps& fileOps) {
    Request request;
    try {
        request = ParseScriptingRequest(arguments);
    } catch (const UsageError& error) {
        err << "talviron: " << EscapedName(error.message) << " (try --help)\n";
        return exit_status::Usage;
    }
    return RunScripting(request, out, err, fileOps);
}

}  // namespace talviron
