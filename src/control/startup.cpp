/*
 * Writes the usage, help and banner texts to the console, and works out how long the banner stays.
 * The help begins with the usage text, then lists the option table in two columns under a heading
 * for each group.
 */
#include "control/startup.hpp"

#include <charconv>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "control/option_table.hpp"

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
    constexpr std::size_t UsageWidth = 22;
    // Empty at first, so it differs from any group: the first row gets its heading, but no blank
    // line above it. Rows of one group must stand together in the table, or the heading would be
    // repeated.
    std::optional<OptionGroup> group;
    for (const OptionRow& row : OptionTable()) {
        if (row.group != group) {
            if (group) console.WriteLine("");
            console.WriteLine(row.group == OptionGroup::General
                                  ? "Options:"
                                  : "Without the full screen (no terminal needed):");
            group = row.group;
        }
        std::string usage = OptionUsage(row);
        if (!row.alias.empty()) usage = std::string(row.alias) + ", " + usage;
        std::string_view help = row.help;
        // A usage too long to leave two blanks before the text has a line of its own.
        if (usage.size() + 2 > UsageWidth) console.WriteLine("  " + usage);
        // A 12-character usage shares its line with the text, padded by 10 blanks. One of 21 has
        // been written alone above, so its text starts below it in the same column.
        bool firstLine = usage.size() + 2 <= UsageWidth;
        bool anyLine = false;
        // anyLine gives an option with no help text its one line, without which a short usage
        // would never be shown.
        while (!anyLine || !help.empty()) {
            std::size_t end = help.find('\n');
            std::string_view text = help.substr(0, end);
            // Without a newline left, the rest becomes empty, which ends the loop; substr(end + 1)
            // would wrap round to 0 and start again.
            help = end == std::string_view::npos ? std::string_view() : help.substr(end + 1);
            std::string line = "  ";
            if (firstLine) {
                // Cannot go below zero, as firstLine holds only for usages of at most 20
                // characters.
                line += usage + std::string(UsageWidth - usage.size(), ' ');
            } else {
                line += std::string(UsageWidth, ' ');
            }
            console.WriteLine(line + std::string(text));
            firstLine = false;
            anyLine = true;
        }
    }
    for (const char* line : {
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
    // The whole text must be a number: "500ms" stops before the end, "-5" is negative and a value
    // too large for int is an error, so each gives the default. "0" is accepted and means no
    // pause.
    if (error != std::errc() || ptr != end || value < 0) return DefaultBannerMs;
    return value;
}

}  // namespace talviron
