#include "control/list_command.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <ostream>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>

#include "control/output_text.hpp"
#include "control/scripting.hpp"
#include "session/intermission.hpp"
#include "session/row_values.hpp"
#include "session/session.hpp"
#include "session/shown_names.hpp"

namespace talviron {
namespace {

namespace fs = std::filesystem;

struct Found {
    std::string path;
    fs::file_time_type modified;
    // The file's name with every link resolved: a save found twice is
    // listed once.
    std::string key;
};

// The modification time of a stat, as std::filesystem gives it.
fs::file_time_type Modified(const struct stat& st) {
    auto since =
        std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec);
    return fs::file_time_type::clock::from_sys(
        std::chrono::time_point<std::chrono::system_clock, std::chrono::nanoseconds>(since));
}

// A folder's entries are read whole and the folder closed before any folder
// below it is opened: a deep tree or a low limit of open files costs one
// descriptor. A folder that cannot be read (too deep for a path, no
// permission) is named, and the rest is listed.
void Collect(const SaveFolder& folder, bool named, std::vector<Found>& files,
             std::set<std::string>& seen, std::ostream& err, bool& failed) {
    std::error_code error;
    // A file named is listed itself.
    if (named && fs::is_regular_file(folder.path, error)) {
        files.push_back({folder.path, fs::last_write_time(folder.path, error),
                         fs::weakly_canonical(folder.path, error).string()});
        return;
    }
    if (!fs::is_directory(folder.path, error)) {
        // An engine's folder that is not there is no error; a folder asked for is.
        if (named) {
            err << "talviron: cannot read " << EscapedName(folder.path)
                << ": neither a save nor a folder\n";
            failed = true;
        }
        return;
    }
    // The current folder may be one of the engines' own: each folder once.
    std::string resolved = fs::weakly_canonical(folder.path, error).string();
    if (!seen.insert(resolved).second) return;
    // Each folder as named and with its links resolved: a folder below is
    // entered only when it is no link, so its resolved name is its
    // parent's and its own, and so is a file's that is no link.
    struct Pending {
        std::string dir, resolved;
    };
    std::vector<Pending> pending{{folder.path, resolved}};
    while (!pending.empty()) {
        auto [dir, resolvedDir] = std::move(pending.back());
        pending.pop_back();
        DIR* stream = ::opendir(dir.c_str());
        if (stream == nullptr) {
            err << "talviron: cannot read folder " << EscapedName(dir) << ": "
                << std::strerror(errno) << '\n';
            failed = true;
            continue;
        }
        std::vector<Pending> below;
        for (;;) {
            errno = 0;
            const dirent* entry = ::readdir(stream);
            if (entry == nullptr) break;
            std::string_view name = entry->d_name;
            if (name == "." || name == "..") continue;
            std::string path = (fs::path(dir) / name).string();
            struct stat st {};
            // A link to a file is listed; a link to a folder is not followed.
            if (::fstatat(::dirfd(stream), entry->d_name, &st, 0) != 0) continue;
            bool link = entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN;
            if (S_ISREG(st.st_mode)) {
                std::string key = link || resolvedDir.empty()
                                      ? fs::weakly_canonical(path, error).string()
                                      : (fs::path(resolvedDir) / name).string();
                files.push_back({std::move(path), Modified(st), std::move(key)});
            } else if (folder.recursive && S_ISDIR(st.st_mode) &&
                       ::fstatat(::dirfd(stream), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                       S_ISDIR(st.st_mode)) {
                below.push_back({std::move(path), resolvedDir.empty()
                                                      ? std::string()
                                                      : (fs::path(resolvedDir) / name).string()});
            }
        }
        if (errno != 0) {
            err << "talviron: cannot read folder " << EscapedName(dir) << ": "
                << std::strerror(errno) << '\n';
            failed = true;
        }
        ::closedir(stream);
        // Depth first, in the order the folder gives them.
        pending.insert(pending.end(), below.rbegin(), below.rend());
    }
}

constexpr std::size_t ListWidth = 100;

// When the file was last written, in local time: "2026-12-25 18:40".
std::string DateText(fs::file_time_type modified) {
    std::time_t when = std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(
            std::chrono::file_clock::to_sys(modified)));
    std::tm local{};
    char text[32] = "?";
    if (localtime_r(&when, &local) != nullptr) {
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    }
    return text;
}

// The description in quotes, then the WADs the save names, as many as fit.
std::string NamesLine(Session& session) {
    std::string line =
        "  \"" + AsGlyphs(UpToZero(ReadTextField(session, FieldId::Description))) + "\"";
    std::vector<std::string> wads = WadNames(session.save);
    for (std::size_t i = 0; i < wads.size(); ++i) {
        std::string wad = " " + EscapedName(wads[i]);
        std::string more = " and " + std::to_string(wads.size() - i) + " more";
        bool last = i + 1 == wads.size();
        if (line.size() + wad.size() + (last ? 0 : std::string(" and 9 more").size()) > ListWidth) {
            line += more;
            break;
        }
        line += wad;
    }
    return line;
}

// The lines of one save: its name, then when it was written, its format,
// map, skill and level time, its description and WADs, and a line per
// player; empty when the file is no save this program knows. What they
// show comes from the header and the records alone.
std::string SaveLines(const Found& found, const FileOps& ops, std::ostream& err, bool& failed) {
    const std::string& name = found.path;
    // Opened by the name its folder's walk resolved, unless that is longer
    // than the system takes (the name as found may still be short enough).
    SaveFile file(name, ops, OpenMode::ReadOnly,
                  found.key.size() < PATH_MAX ? found.key : std::string());
    if (auto opened = file.CheckOpenable(); !opened) {
        err << "talviron: cannot open " << EscapedName(name) << ": " << opened.Reason() << '\n';
        failed = true;
        return "";
    }
    SaveFile::Command command(file, false);
    // Nothing is written: whether a write could be made is not asked.
    Session session{.save = Savegame{.file = file, .judgement = Judgement::ShownOnly},
                    .fileName = name};
    StartSession(session);
    if (session.save.layout->standIn) return "";
    std::string lines = EscapedName(name) + "\n  " + DateText(found.modified) + ", " +
                        session.save.layout->name + ", " + MapText(session) + ", " +
                        SkillText(session);
    if (auto time = TimeTally(session)) lines += ", time " + time->value;
    lines += "\n" + NamesLine(session) + "\n";
    for (int p : PlayersInSave(session)) {
        SelectPlayer(session, p);
        lines += "  player " + std::to_string(p + 1) + ": health " +
                 NumberText(ReadNumberField(session, FieldId::Health)) + ", armor " +
                 NumberText(ReadNumberField(session, FieldId::Armor));
        if (NumberRead state = ReadNumberField(session, FieldId::PlayerState);
            state.ok && state.value == 1) {
            lines += ", dead";
        }
        // The record's counts; the map's totals would have --list read every WAD.
        for (const Tally& tally : CountTallies(session, false)) {
            std::string label = tally.label;
            label[0] = static_cast<char>(label[0] - 'A' + 'a');
            lines += ", " + label + " " + tally.value;
        }
        lines += "\n";
    }
    if (auto failure = file.TakeFailure()) {
        err << "talviron: " << EscapedName(*failure) << '\n';
        failed = true;
        return "";
    }
    return lines;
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
    // Woof! and Nugget Doom keep saves in their folder, or below it in
    // savegames/<wad>/ when they organise them.
    folders.push_back({(fs::path(dataHome) / "woof").string(), true});
    folders.push_back({(fs::path(dataHome) / "nugget-doom").string(), true});
    folders.push_back({(fs::path(home) / ".dsda-doom" / "dsda_doom_data").string(), true});
    folders.push_back({(fs::path(home) / ".prboom-plus").string(), false});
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
    // Whether a file may be written is not shown: not asked either.
    FileOps ops = fileOps;
    ops.access = nullptr;
    // A file named and found in a folder named too: listed once.
    std::set<std::string> listed;
    for (const Found& found : files) {
        if (!listed.insert(found.key).second) continue;
        // Output that can no longer be written (a closed pipe, with SIGPIPE
        // ignored) ends the listing: the program's end says so.
        if (!(out << SaveLines(found, ops, err, failed))) return 1;
    }
    return failed ? 1 : 0;
}

}  // namespace talviron
