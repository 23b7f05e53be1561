/*
 * Keeps the command-line options in one constant table and answers questions about it: which row
 * has a name, which options choose given modes, how an option is written in help. For some rows an
 * apply function stores the value in the Request or throws UsageError. The named apply functions
 * check only the form of a value, not whether the player, field or file exists. A row that leaves
 * its mode at Usage chooses none.
 */
#include "control/option_table.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

namespace talviron {
namespace {

using M = Request::Mode;

// Takes one to nine digits, so the largest, 999999999, still fits a 32-bit int. "0" and "007"
// pass; "", "-1" and "+2" do not. The cast keeps isdigit defined where char is signed and the byte
// negative.
bool IsPlayerNumber(const std::string& text) {
    return !text.empty() && text.size() <= 9 && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
}

// Splits at the first '=', so a later one belongs to the answer: "a=b=c" gives field "a" and
// answer "b=c". "health=" passes with an empty answer, while "=5" and "health" are refused. Field
// names are not looked up at this point.
void AddSet(Request& request, const std::string& edit) {
    std::size_t at = edit.find('=');
    if (at == std::string::npos || at == 0) {
        throw UsageError{"--set needs FIELD=ANSWER, not \"" + edit + "\""};
    }
    request.steps.push_back(
        {.argument = edit, .field = edit.substr(0, at), .answer = edit.substr(at + 1)});
}

// Goes on the same list as the --set steps, which keeps the two in call order: --set health=50,
// then --max, leaves the edit first. The unnamed value is there to match the apply signature.
void AddMax(Request& request, const std::string&) {
    request.steps.push_back({.max = true, .argument = "--max"});
}

// The number stays text, leading zeros included, and a second call replaces the first, unlike
// AddSet and AddWad, which append.
void SetPlayer(Request& request, const std::string& player) {
    if (!IsPlayerNumber(player)) {
        throw UsageError{"--player needs a player number, not \"" + player + "\""};
    }
    request.player = player;
}

// Stored apart from the --player value, so neither option overwrites the other, whichever comes
// first.
void SetFromPlayer(Request& request, const std::string& player) {
    if (!IsPlayerNumber(player)) {
        throw UsageError{"--from-player needs a player number, not \"" + player + "\""};
    }
    request.fromPlayer = player;
}

void SetCopyFrom(Request& request, const std::string& from) {
    if (from.empty()) throw UsageError{"--copy-player needs the FILE to copy from"};
    request.copyFrom = from;
}

// The list keeps the WADs in call order, which matters because the IWAD comes first. Only an empty
// name is refused here; for the full screen, RunProgram passes the list to CheckGivenWads.
void AddWad(Request& request, const std::string& wad) {
    if (wad.empty()) throw UsageError{"--wad needs a WAD file"};
    request.wads.push_back(wad);
}

// The largest size_t, since -1 wraps round on conversion, so as an upper limit it lets any number
// of files through.
constexpr std::size_t Many = static_cast<std::size_t>(-1);

// A new option is a row here (and, for a new mode, its Request::Mode); the
// option-docs test then asks for it in the manual page's OPTIONS and
// SYNOPSIS, the README and the completion script's option list.
// clang-format off
const std::array Rows = {
    OptionRow{.name = "--help", .alias = "-h", .mode = M::Help, .goesWith = ModesOf({M::Help}),
              .group = OptionGroup::General, .help = "show this text and exit", .alone = true},
    OptionRow{.name = "--version", .mode = M::Version, .goesWith = ModesOf({M::Version}),
              .group = OptionGroup::General, .help = "show the version and exit", .alone = true},
    OptionRow{.name = "--", .group = OptionGroup::General,
              .help = "end of options (a file named -h is given as -- -h)", .endsOptions = true},

    OptionRow{.name = "--print", .mode = M::Print, .goesWith = ModesOf({M::Print}),
              .minFiles = 1, .maxFiles = Many, .files = "FILE...",
              .help = "the status screen's values, one Label: value a line;\n"
                      "several files: each in turn"},
    OptionRow{.name = "--json", .mode = M::Json, .goesWith = ModesOf({M::Json, M::Check}),
              .minFiles = 1, .maxFiles = Many, .files = "FILE...",
              .help = "the same as one JSON object (several files: one\n"
                      "compact object a line); with --check: the check's\n"
                      "report, one JSON object per file a line",
              .apply = [](Request& request, const std::string&) { request.checkJson = true; }},
    OptionRow{.name = "--check", .mode = M::Check, .goesWith = ModesOf({M::Check}),
              .minFiles = 1, .maxFiles = Many, .files = "FILE...",
              .help = "walk each save as the game loads it, with the map's\n"
                      "WAD when found: each finding as FILE:OFFSET: error,\n"
                      "warning or note, then \"ok\" or the counts; exit 0\n"
                      "no error, 1 an error, 2 usage"},
    OptionRow{.name = "--strict", .goesWith = ModesOf({M::Check}),
              .help = "with --check: warnings fail too (exit 1)",
              .apply = [](Request& request, const std::string&) { request.strict = true; }},
    OptionRow{.name = "--list", .mode = M::List, .goesWith = ModesOf({M::List}),
              .minFiles = 0, .maxFiles = Many, .files = "[DIR...]",
              .help = "each save in DIRs, and each save FILE named (default:\n"
                      "the engines' save folders and the current folder),\n"
                      "newest first: its name, then its date, format, map,\n"
                      "skill, time, description, WADs and each player's\n"
                      "health, armor and counts, lines of 100 columns"},
    OptionRow{.name = "--set", .argument = "FIELD=ANSWER", .mode = M::Edit,
              .goesWith = ModesOf({M::Edit}), .minFiles = 1, .maxFiles = 1,
              .help = "edit FILE with the editor's answer rules (repeatable);\n"
                      "FIELD is a row's label in lower case with hyphens,\n"
                      "e.g. health=MAX, blue-card-key=y, skill=3;\n"
                      "x=U, y=U, z=U move the body (map units, decimals\n"
                      "allowed), angle=D turns it (degrees: 0 east, 90\n"
                      "north); a new position zeroes the body's momentum;\n"
                      "position=start rescues a stuck save: the body to the\n"
                      "player's start, on the floor of the sector there as\n"
                      "the save has it",
              .apply = AddSet},
    OptionRow{.name = "--max", .mode = M::Edit, .goesWith = ModesOf({M::Edit}),
              .minFiles = 1, .maxFiles = 1,
              .help = "what M does (with --set: in the order given)", .apply = AddMax},
    OptionRow{.name = "--player", .argument = "N",
              .goesWith = ModesOf({M::Print, M::Json, M::Edit, M::CopyPlayer}),
              .help = "the player to show or edit (default: every one\n"
                      "shown, the first one edited); with --copy-player:\n"
                      "the player of both saves",
              .apply = SetPlayer},
    OptionRow{.name = "--dry-run", .goesWith = ModesOf({M::Edit, M::CopyPlayer}),
              .help = "with --set/--max/--copy-player: print the changes,\n"
                      "write nothing",
              .apply = [](Request& request, const std::string&) { request.dryRun = true; }},
    OptionRow{.name = "--wad", .argument = "FILE",
              .goesWith = ModesOf({M::Print, M::Json, M::Edit, M::FullScreen, M::Check}),
              .help = "the WADs the map is read from (IWAD first, then\n"
                      "PWADs; repeatable; with the full screen and --check\n"
                      "too); a bare name is looked for here, then where the\n"
                      "save's own are; default: those the save names",
              .apply = AddWad},
    OptionRow{.name = "--diff", .mode = M::Diff, .goesWith = ModesOf({M::Diff}),
              .minFiles = 2, .maxFiles = 2, .files = "A B",
              .help = "the rows that differ, header first, then each\n"
                      "player: exit 0 none differ, 1 some do, 2 trouble"},
    OptionRow{.name = "--copy-player", .argument = "FROM", .mode = M::CopyPlayer,
              .goesWith = ModesOf({M::CopyPlayer}), .minFiles = 1, .maxFiles = 1, .files = "TO",
              .help = "carry FROM's player into the save TO, any formats:\n"
                      "health, armor, weapons, ammunition and maxima,\n"
                      "keys, powers; nothing written when one does not fit",
              .apply = SetCopyFrom},
    OptionRow{.name = "--position", .goesWith = ModesOf({M::CopyPlayer}),
              .help = "with --copy-player: the body's place too (one map)",
              .apply = [](Request& request, const std::string&) { request.position = true; }},
    OptionRow{.name = "--cheats", .goesWith = ModesOf({M::CopyPlayer}),
              .help = "with --copy-player: the cheat switches too",
              .apply = [](Request& request, const std::string&) { request.cheats = true; }},
    OptionRow{.name = "--from-player", .argument = "N", .goesWith = ModesOf({M::CopyPlayer}),
              .help = "with --copy-player: FROM's player (default: the\n"
                      "one of --player, else FROM's first)",
              .apply = SetFromPlayer},
};
// clang-format on

}  // namespace

// The span views Rows itself, which lasts as long as the program, so callers may keep it and
// pointers to its rows.
std::span<const OptionRow> OptionTable() {
    return Rows;
}

// Matches whole names only: "--set" is found, "--se" and "--set=health=50" are not, so a value
// must be cut off first.
const OptionRow* FindOption(std::string_view name) {
    for (const OptionRow& row : Rows) {
        // Without the empty test, an empty NAME would equal the unset alias of --version, the
        // first row that has none, and be taken for that option.
        if (row.name == name || (!row.alias.empty() && row.alias == name)) return &row;
    }
    return nullptr;
}

// Names come in table order, and a mode with two options lists both: Print and Edit together give
// "--print, --set or --max". No matching mode gives an empty string.
std::string OptionsForModes(ModeSet modes) {
    std::vector<std::string_view> names;
    for (const OptionRow& row : Rows) {
        // Rows that only modify a mode, such as --strict, have Usage here, and a set holding the
        // Usage bit would otherwise list them. The alone test drops --help and --version.
        if (row.mode != M::Usage && !row.alone && HasMode(modes, row.mode)) {
            names.push_back(row.name);
        }
    }
    // The one mode no option chooses: a FILE alone.
    if (HasMode(modes, M::FullScreen)) names.push_back("the full screen");
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // With three names, i = 1 adds ", " and i = 2, the last, adds " or "; a single name gets
        // neither.
        if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
        text += names[i];
    }
    return text;
}

// Empty parts leave no stray space. --copy-player has both and becomes "--copy-player FROM TO";
// --set takes a file but has no files text, so only its argument follows.
std::string OptionUsage(const OptionRow& row) {
    std::string usage(row.name);
    if (!row.argument.empty()) usage += " " + std::string(row.argument);
    if (!row.files.empty()) usage += " " + std::string(row.files);
    return usage;
}

}  // namespace talviron
