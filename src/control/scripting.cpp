#include "control/scripting.hpp"

#include <algorithm>
#include <ostream>

#include "control/program.hpp"
#include "control/script_edits.hpp"
#include "control/value_output.hpp"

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

int RunScripting(const Request& request, std::ostream& out, std::ostream& err,
                 const FileOps& fileOps) {
    const bool writes = request.mode == Request::Mode::Edit && !request.dryRun;
    SaveFile file(request.fileName, fileOps, writes ? OpenMode::ReadWrite : OpenMode::ReadOnly);
    // A dry run's writes stay in the journal, where its reads still see them.
    if (request.dryRun) file.Journal().Hold();
    if (auto reason = file.CheckOpenable()) {
        err << "talviron: cannot open " << request.fileName << ": " << *reason << '\n';
        return exit_status::CannotOpen;
    }
    Session session{.save = {.file = file}, .fileName = request.fileName};
    try {
        StartSession(session);
        if (session.save.readOnly && request.mode != Request::Mode::Edit) {
            err << "talviron: " << session.fileName << ": " << *session.save.readOnly << '\n';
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
        err << "talviron: " << error.message << '\n';
        return exit_status::CannotOpen;
    }
    if (auto failure = file.TakeFailure()) {
        err << "talviron: " << *failure << '\n';
        return exit_status::CannotOpen;
    }
    return exit_status::Normal;
}

int RunScripting(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                 const FileOps& fileOps) {
    Request request;
    try {
        request = ParseScriptingRequest(arguments);
    } catch (const UsageError& error) {
        err << "talviron: " << error.message << " (try --help)\n";
        return exit_status::Usage;
    }
    return RunScripting(request, out, err, fileOps);
}

}  // namespace talviron
