#include "control/list_command.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <set>
#include <system_error>

#include "control/output_text.hpp"
#include "control/read_cache.hpp"
#include "control/scripting.hpp"
#include "session/row_values.hpp"
#include "session/session.hpp"
#include "session/shown_names.hpp"

namespace talviron {
namespace {

namespace fs = std::filesystem;

struct Found {
    std::string path;
    fs::file_time_type modified;
};

void Collect(const SaveFolder& folder, bool named, std::vector<Found>& files,
             std::set<std::string>& seen, std::ostream& err, bool& failed) {
    std::error_code error;
    if (!fs::is_directory(folder.path, error)) {
        // An engine's folder that is not there is no error; a folder asked for is.
        if (named) {
            err << "talviron: cannot read folder " << EscapedName(folder.path)
                << ": not a folder\n";
            failed = true;
        }
        return;
    }
    // The current folder may be one of the engines' own: each folder once.
    if (!seen.insert(fs::weakly_canonical(folder.path, error).string()).second) return;
    error.clear();
    auto visit = [&](const fs::directory_entry& entry) {
        std::error_code e;
        if (!entry.is_regular_file(e)) return;
        files.push_back({entry.path().string(), entry.last_write_time(e)});
    };
    auto options = fs::directory_options::skip_permission_denied;
    if (folder.recursive) {
        for (fs::recursive_directory_iterator it(folder.path, options, error), end;
             !error && it != end; it.increment(error)) {
            visit(*it);
        }
    } else {
        for (fs::directory_iterator it(folder.path, options, error), end; !error && it != end;
             it.increment(error)) {
            visit(*it);
        }
    }
    if (error) {
        err << "talviron: cannot read folder " << EscapedName(folder.path) << ": "
            << error.message() << '\n';
        failed = true;
    }
}

// The line of one save; empty when the file is no save this program knows.
std::string SaveLine(const std::string& name, const FileOps& ops, std::ostream& err, bool& failed) {
    SaveFile file(name, ReadCachedOps(ops), OpenMode::ReadOnly);
    if (auto reason = file.CheckOpenable()) {
        err << "talviron: cannot open " << EscapedName(name) << ": " << *reason << '\n';
        failed = true;
        return "";
    }
    SaveFile::Command command(file, false);
    Session session{.save = Savegame{.file = file}, .fileName = name};
    StartSession(session);
    if (session.save.layout == &UnknownLayout) return "";
    std::string line = EscapedName(name) + '\t' + session.save.layout->name + '\t' +
                       AsGlyphs(UpToZero(ReadTextField(session, FieldId::Description))) +
                       "\tepisode " + NumberText(ReadNumberField(session, FieldId::Episode)) +
                       " map " + NumberText(ReadNumberField(session, FieldId::Map)) + "\tskill " +
                       SkillText(session);
    for (int p : PlayersInSave(session)) {
        SelectPlayer(session, p);
        line += "\tplayer " + std::to_string(p + 1) + ": health " +
                NumberText(ReadNumberField(session, FieldId::Health)) + ", armour " +
                NumberText(ReadNumberField(session, FieldId::Armor));
    }
    if (auto failure = file.TakeFailure()) {
        err << "talviron: " << EscapedName(*failure) << '\n';
        failed = true;
        return "";
    }
    return line;
}

}  // namespace

std::vector<SaveFolder> EngineSaveFolders(const std::string& home, const std::string& dataHome) {
    std::vector<SaveFolder> folders;
    std::error_code error;
    for (const char* engine : {"chocolate-doom", "crispy-doom"}) {
        fs::path saves = fs::path(dataHome) / engine / "savegames";
        // One folder per IWAD; a save made with -savedir elsewhere is not found.
        for (fs::directory_iterator it(saves, error), end; !error && it != end;
             it.increment(error)) {
            if (it->is_directory(error)) folders.push_back({it->path().string(), false});
        }
        error.clear();
    }
    folders.push_back({(fs::path(dataHome) / "woof").string(), false});
    folders.push_back({(fs::path(home) / ".dsda-doom" / "dsda_doom_data").string(), true});
    folders.push_back({".", false});
    return folders;
}

int RunList(const Request& request, std::ostream& out, std::ostream& err, const FileOps& fileOps) {
    bool failed = false;
    std::vector<SaveFolder> folders;
    bool named = !request.fileNames.empty();
    if (named) {
        for (const std::string& dir : request.fileNames) folders.push_back({dir, false});
    } else {
        const char* home = std::getenv("HOME");
        const char* data = std::getenv("XDG_DATA_HOME");
        std::string homeDir = home != nullptr ? home : "";
        std::string dataHome = data != nullptr && data[0] == '/'
                                   ? std::string(data)
                                   : (fs::path(homeDir) / ".local" / "share").string();
        folders = EngineSaveFolders(homeDir, dataHome);
    }
    std::vector<Found> files;
    std::set<std::string> seen;
    for (const SaveFolder& folder : folders) Collect(folder, named, files, seen, err, failed);
    std::stable_sort(files.begin(), files.end(), [](const Found& a, const Found& b) {
        return a.modified != b.modified ? a.modified > b.modified : a.path < b.path;
    });
    for (const Found& found : files) {
        std::string line = SaveLine(found.path, fileOps, err, failed);
        if (!line.empty()) out << line << '\n';
    }
    return failed ? 1 : 0;
}

}  // namespace talviron
