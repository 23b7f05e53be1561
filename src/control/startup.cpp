#include "control/startup.hpp"

#include <charconv>
#include <cstring>

namespace talviron {

void ShowUsage(Console& console) {
    for (const char* line : {
             "Usage: TALVRON <filename> ",
             "",
             " <filename> must be a valid DOOM save game file. Wildcards are NOT",
             " supported. You must include the extension. See the talviron(1) manual",
             " page and the README for details.",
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
             "  --print/--json FILE...  several files: each in turn (--json: one compact",
             "                        object a line)",
             "  --check FILE...       walk each save as the game loads it, with the map's",
             "                        WAD when found: each finding as FILE:OFFSET:",
             "                        error|warning|note: text, then \"ok\" or the counts;",
             "                        exit 0 no error, 1 an error",
             "  --strict              with --check: warnings fail too (exit 1)",
             "  --check --json FILE...  the same, one JSON object per file a line",
             "  --list [DIR...]       one line per save in DIRs (default: the engines' save",
             "                        folders and the current folder), newest first",
             "  --set FIELD=ANSWER    edit with the editor's answer rules (repeatable);",
             "                        FIELD is a row's label in lower case with hyphens,",
             "                        e.g. health=MAX, blue-card-key=y, skill=3",
             "  --max                 what M does",
             "  --player N            the player to show or edit (default: every one",
             "                        shown, the first one edited)",
             "  --dry-run             with --set/--max: print the changes, write nothing",
             "  --diff A B            the rows that differ, header first, then each",
             "                        player: exit 0 none differ, 1 some do, 2 trouble",
             "  --set x=U (y=U, z=U)  move the body (map units, decimals allowed);",
             "  --set angle=D         its angle in degrees (0 east, 90 north); a new",
             "                        position zeroes the body's momentum",
             "  --set position=start  rescue a stuck save: the body to the player's start,",
             "                        on the floor of the sector there as the save has it",
             "  --wad FILE            the WADs the map is read from (IWAD first, then",
             "                        PWADs; repeatable); default: those the save names",
             "                        (for --set position=start and --check)",
             "  Each change is printed as \"Label: old -> new\"; an unknown field, a",
             "  player not in the save or an answer not understood writes nothing, exit 1.",
             "",
             "At the command prompt, U takes back the last command's writes (again and",
             "again, back to the start); it writes nothing where another program has",
             "changed those bytes since.",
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

}  // namespace talviron
