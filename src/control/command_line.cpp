/*
 * Turns the arguments into one Request by looking each option up in the option table, whose rows
 * say which value, modes and number of files go with it. ParseRequest and ParseScriptingRequest
 * share Parse and differ in whether a bare file name may mean the full-screen editor. Parse
 * gathers options and file names first; once the last argument has settled the mode, it holds both
 * against that mode and throws UsageError for what does not fit.
 */
#include "control/command_line.hpp"

#include <utility>

#include "control/option_table.hpp"

namespace talviron {
namespace {

using M = Request::Mode;

// A lone "-" counts as a file name.
bool IsOption(const std::string& argument) {
    return argument.size() > 1 && argument[0] == '-';
}

std::string CountWord(std::size_t count) {
    static const char* const words[] = {"no", "one", "two"};
    return count < 3 ? words[count] : std::to_string(count);
}

// The mode ROW asks for, beside the one chosen so far (by CHOSEN).
void ChooseMode(Request& request, const OptionRow*& chosen, const OptionRow& row) {
    // Two options that go together give one mode in either order: --json then --check moves from
    // Json to Check, --check then --json stays at Check.
    if (chosen == nullptr) {
        request.mode = row.mode;
        chosen = &row;
    } else if (request.mode == row.mode || HasMode(row.goesWith, request.mode)) {
        // The same mode, or one ROW modifies (--json in --check).
    } else if (HasMode(chosen->goesWith, row.mode)) {
        request.mode = row.mode;
        chosen = &row;
    } else {
        throw UsageError{std::string(chosen->name) + " and " + std::string(row.name) +
                         " go one at a time"};
    }
}

void CheckFiles(const Request& request, const OptionRow* chosen,
                const std::vector<std::string>& fileNames) {
    std::size_t least = chosen != nullptr ? chosen->minFiles : 1;
    std::size_t most = chosen != nullptr ? chosen->maxFiles : 1;
    if (fileNames.size() >= least && fileNames.size() <= most) return;
    if (least == most && least > 1) {
        throw UsageError{std::string(chosen->name) + " needs " + CountWord(least) +
                         " FILEs and nothing else"};
    }
    if (fileNames.size() < least) {
        throw UsageError{request.mode == M::List ? "no DIR given" : "no FILE given"};
    }
    // Here there are more names than most, so fileNames[most] is the first one too many: with most
    // at 1, the second name.
    throw UsageError{"one FILE only, not also " + fileNames[most]};
}

// The whole command line through the option table. With FULL_SCREEN, a file
// named before any option is the editor's, and what follows it is ignored,
// as the original program did.
Request Parse(const std::vector<std::string>& arguments, std::size_t first, bool fullScreen) {
    Request request;
    const OptionRow* chosen = nullptr;    // the row whose mode the request has
    std::vector<const OptionRow*> given;  // every row given, in order
    std::vector<std::string> fileNames;
    bool optionsEnded = false;
    for (std::size_t i = first; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnded || !IsOption(argument)) {
            fileNames.push_back(argument);
            // "--" is not put into given, so a file right after it still opens the editor, even
            // one whose name begins with '-'.
            if (fullScreen && given.empty()) {
                return {.mode = M::FullScreen, .fileName = argument, .fileNames = {argument}};
            }
            continue;
        }
        // --option=value and --option value are the same.
        std::size_t equals = argument.find('=');
        // Only the first '=' splits: --set=health=50 gives the name --set and the value health=50.
        // Without one, substr takes the whole argument.
        std::string name = argument.substr(0, equals);
        const OptionRow* row = FindOption(name);
        if (row == nullptr) throw UsageError{"unknown option " + argument};
        if (row->alone) return {.mode = row->mode};
        if (row->endsOptions) {
            if (equals != std::string::npos) throw UsageError{"unknown option " + argument};
            optionsEnded = true;
            continue;
        }
        std::string value;
        if (row->argument.empty()) {
            if (equals != std::string::npos) throw UsageError{name + " takes no value"};
        } else if (equals != std::string::npos) {
            value = argument.substr(equals + 1);
        } else if (i + 1 < arguments.size()) {
            // The next argument is taken as it stands, even when it starts with '-', and ++i keeps
            // the loop from reading it again.
            value = arguments[++i];
        } else {
            throw UsageError{name + " needs a value"};
        }
        if (row->apply != nullptr) row->apply(request, value);
        if (row->mode != M::Usage) ChooseMode(request, chosen, *row);
        given.push_back(row);
    }
    if (given.empty() && fileNames.empty()) return {.mode = M::Usage};
    if (chosen == nullptr && fullScreen && !fileNames.empty()) request.mode = M::FullScreen;
    // This waits for the end of the loop because a later option can still change the mode: a
    // modifier may stand before the option it modifies.
    for (const OptionRow* row : given) {
        if (!HasMode(row->goesWith, request.mode)) {
            throw UsageError{std::string(row->name) + " goes with " +
                             OptionsForModes(row->goesWith)};
        }
    }
    if (request.mode == M::Usage) {
        throw UsageError{"nothing to do: give " + OptionsForModes(~ModesOf({M::FullScreen}))};
    }
    CheckFiles(request, chosen, fileNames);
    if (!fileNames.empty()) request.fileName = fileNames.front();
    // Index 1 relies on CheckFiles having held Diff to its number of files, and on the names not
    // having been moved away yet.
    if (request.mode == M::Diff) request.otherFileName = fileNames[1];
    request.fileNames = std::move(fileNames);
    return request;
}

}  // namespace

Request ParseScriptingRequest(const std::vector<std::string>& arguments, std::size_t first) {
    Request request = Parse(arguments, first, false);
    // Parse gives Usage for an empty command line, and Help or Version at once; all three are
    // refused here.
    if (request.mode == M::Usage || request.mode == M::Help || request.mode == M::Version) {
        throw UsageError{"nothing to do: give " + OptionsForModes(~ModesOf({M::FullScreen}))};
    }
    return request;
}

bool IsScriptingMode(Request::Mode mode) {
    return mode == Request::Mode::Print || mode == Request::Mode::Json ||
           mode == Request::Mode::Edit || mode == Request::Mode::Check ||
           mode == Request::Mode::List || mode == Request::Mode::CopyPlayer;
}

Request ParseRequest(const std::vector<std::string>& arguments) {
    return Parse(arguments, 0, true);
}

}  // namespace talviron
