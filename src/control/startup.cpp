#include "control/startup.hpp"

#include <charconv>
#include <cstring>

#include "control/scripting.hpp"

namespace talviron {

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--") {
            if (i + 1 < arguments.size()) return {CommandLine::Action::Edit, arguments[i + 1], {}};
            break;
        }
        if (argument == "--help" || argument == "-h") return {CommandLine::Action::Help, {}, {}};
        if (argument == "--version") return {CommandLine::Action::Version, {}, {}};
        // The scripting options read the whole command line themselves.
        if (IsScriptingOption(argument)) return {CommandLine::Action::Script, {}, {}};
        if (argument.size() > 1 && argument[0] == '-') {
            return {CommandLine::Action::BadOption, {}, argument};
        }
        return {CommandLine::Action::Edit, argument, {}};
    }
    return {CommandLine::Action::Usage, {}, {}};
}

void ShowUsage(Console& console) {
    for (const char* line : {
             "Usage: TALVRON <filename> ",
             "",
             " <filename> must be a valid DOOM save game file. Wildcards are NOT",
             " supported. You must include the extension. See TALVIRON.DOC for details.",
             "",
             " Example:  TALVIRON doomsav0.dsg",
             "",
         }) {
        console.WriteLine(line);
    }
}

void ShowHelp(Console& console) {
    ShowUsage(console);
    for (const char* line : {
             "Options:",
             "  --help      show this text and exit",
             "  --version   show the version and exit",
             "  --          end of options (a file named -h is given as -- -h)",
             "",
             "Without the full screen (no terminal needed):",
             "  --print FILE          the status screen's values, one Label: value a line",
             "  --json FILE           the same as one JSON object",
             "  --set FIELD=ANSWER    edit with the editor's answer rules (repeatable);",
             "                        FIELD is a row's label in lower case with hyphens,",
             "                        e.g. health=MAX, blue-card-key=y, skill=3",
             "  --max                 what M does",
             "  --player N            the player to show or edit (default: every one",
             "                        shown, the first one edited)",
             "  Each change is printed as \"Label: old -> new\"; an unknown field, a",
             "  player not in the save or an answer not understood writes nothing, exit 1.",
             "",
             "Environment:",
             "  TALVIRON_BANNER_MS   the banner's pause in milliseconds (default 1000)",
         }) {
        console.WriteLine(line);
    }
}

void ShowBanner(Console& console, int pauseMs) {
    console.WriteLine(ProgramTitle);
    console.WriteLine(
        "Savegame editor for DOOM \xE2\x80\x94 values are written at once, in place.");
    console.WriteLine("-----------------------------------------");
    console.Delay(pauseMs);
}

int BannerPauseMs(const char* setting) {
    if (setting == nullptr || *setting == '\0') return DefaultBannerMs;
    int value = 0;
    const char* end = setting + std::strlen(setting);
    auto [ptr, error] = std::from_chars(setting, end, value);
    if (error != std::errc() || ptr != end || value < 0) return DefaultBannerMs;
    return value;
}

void ChooseLayout(ProgramState& state) {
    auto version = Locate(ClassicLayout, FieldId::Version, 0);
    TextRead text = ReadFieldText(state.file, *version);
    // Compared as the game compares it: up to the first zero byte.
    std::string asCString = text.ok ? text.text.c_str() : "";
    state.layout = &LayoutForVersion(asCString.c_str());
    state.versionUnrecognised = text.ok && !IsKnownVersionForm(asCString.c_str());
}

void CountPlayers(ProgramState& state) {
    state.lastPlayer = 0;
    for (int i = 0; i < MaxPlayers; ++i) {
        if (IsPresent(state, i)) state.lastPlayer = static_cast<std::int16_t>(i);
    }
    state.currentPlayer = 0;
    if (state.layout->recordsOfPresentPlayersOnly) {
        // Only present players have records: start with the first of them.
        state.currentPlayer = static_cast<std::int16_t>(FirstPresentPlayer(state));
    }
    state.recordSlot = RecordSlot(state.file, *state.layout, state.currentPlayer);
}

}  // namespace talviron
