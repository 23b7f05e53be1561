#pragma once

// The one reading of the command line: every mode of the program starts
// from the request it gives.

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace talviron {

// One --set FIELD=ANSWER or --max, in the order given.
struct EditStep {
    bool max = false;
    std::string argument{};  // FIELD=ANSWER as given
    std::string field{};
    std::string answer{};
};

struct Request {
    enum class Mode {
        Usage,       // no file: the usage text
        Help,        // --help
        Version,     // --version
        FullScreen,  // the editor on the file
        Print,       // --print
        Json,        // --json
        Edit,        // --set, --max
        Check,       // --check: each file walked as the game loads it
        List,        // --list: the saves in folders
        Diff,        // --diff A B
        CopyPlayer,  // --copy-player FROM TO
    };
    Mode mode = Mode::Usage;
    std::string fileName{};  // as typed
    // Every FILE given (fileName is the first); the folders of --list.
    std::vector<std::string> fileNames{};
    bool checkJson = false;  // --json given: with --check, the report as JSON
    std::vector<EditStep> steps{};
    std::optional<std::string> player{};  // --player as given: checked against the save
    bool dryRun = false;                  // --dry-run: the edits shown, none written
    bool strict = false;                  // --check --strict: warnings fail too
    std::string otherFileName{};          // --diff's second save
    std::vector<std::string> wads{};      // --wad, in order: the IWAD, then PWADs
    // --copy-player FROM: the save the player comes from (fileName is TO).
    std::string copyFrom{};
    std::optional<std::string> fromPlayer{};  // --from-player as given
    bool position = false;                    // --position: the body's place too
    bool cheats = false;                      // --cheats: the cheat switches too
};

// A command line that is wrong: nothing is done, and the exit status is 2.
struct UsageError : std::runtime_error {
    explicit UsageError(const std::string& text) : std::runtime_error(text), message(text) {}
    std::string message;
};

// The command line read through the option table (control/option_table.hpp).
// A file named before any option is the editor's and what follows it is
// ignored, as the original program did ("--" first: the next argument is the
// file); once an option is given, the whole command line is the options':
// "--" ends them. --help and --version answer at once. Throws UsageError.
Request ParseRequest(const std::vector<std::string>& arguments);

// The same, from arguments[first] on, with the whole command line the
// options' (no full screen). Throws UsageError.
Request ParseScriptingRequest(const std::vector<std::string>& arguments, std::size_t first = 0);

// True for the modes that never touch the terminal.
bool IsScriptingMode(Request::Mode mode);

}  // namespace talviron
