// The option table is what --help, the manual page, the README and the bash
// completion document: each names every option, none names one the table
// lacks, and each synopsis line puts an option only beside a mode it goes
// with, with every pairing the table allows shown somewhere.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "control/command_line.hpp"
#include "control/option_table.hpp"
#include "control/startup.hpp"
#include "screen/memory_console.hpp"

namespace talviron {
namespace {

using Names = std::set<std::string>;

// The check is an EXPECT, so a file that can't be opened fails the test but still gives empty
// text, and the caller's own checks run on that.
std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in) << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Source(const std::string& relative) {
    return ReadText(std::string(TALVIRON_SOURCE_DIR) + "/" + relative);
}

// Aliases count as names of their own, so a document that has an option's long name but not its
// alias differs from this set.
Names TableNames() {
    Names names;
    for (const OptionRow& row : OptionTable()) {
        names.insert(std::string(row.name));
        if (!row.alias.empty()) names.insert(std::string(row.alias));
    }
    return names;
}

// Every "--word" and "-h" in TEXT ("--" alone too, when ALONE_DASHES).
Names OptionWords(const std::string& text, bool aloneDashes) {
    // Group 1 takes the character before the option, group 2 the option itself. The lookahead
    // consumes nothing, so in "-h --help" the one space ends the first word and is still there to
    // start the second. "-help" gives nothing: "-h" is followed by a letter.
    static const std::regex word(R"((^|[^A-Za-z0-9-])(--[a-z][a-z0-9-]*|-h|--)(?![A-Za-z0-9-]))");
    Names names;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), word);
         it != std::sregex_iterator(); ++it) {
        std::string name = (*it)[2];
        // Bare dashes can stand in running text without being an option; only ReadSynopsis asks
        // for them.
        if (name == "--" && !aloneDashes) continue;
        names.insert(name);
    }
    return names;
}

// The manual page with its roff escapes undone: "\-" is "-", fonts dropped.
std::string PlainRoff(const std::string& roff) {
    // The fonts must go, as OptionWords wants no letter before an option: "\fB\-\-set\fR" becomes
    // "\-\-set" here and "--set" after the next step. With the font left in, the B would touch the
    // dashes and the option would be missed.
    std::string text = std::regex_replace(roff, std::regex(R"(\\f[BIRP])"), "");
    text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
    return text;
}

// The text returned starts with FROM itself and stops before TO, which is looked for only after
// FROM. Without a TO it runs to the end.
std::string Between(const std::string& text, const std::string& from, const std::string& to) {
    std::size_t start = text.find(from);
    EXPECT_NE(start, std::string::npos) << from;
    // The EXPECT above records the failure but does not return, and substr throws when its start
    // is npos.
    if (start == std::string::npos) return "";
    std::size_t end = text.find(to, start + from.size());
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string HelpText() {
    MemoryConsole console;
    ShowHelp(console);
    std::string text;
    for (const std::string& line : console.Transcript()) text += line + "\n";
    return text;
}

// A synopsis line's mode, as the parser would choose it from its options,
// and whether each option on it goes with that mode.
struct SynopsisLine {
    std::string text;
    // Stays the full screen when no option on the line chooses a mode.
    Request::Mode mode = Request::Mode::FullScreen;
    Names options;
};

SynopsisLine ReadSynopsis(const std::string& text) {
    // Bare dashes are kept here because CheckSynopses wants every row of the table shown in some
    // synopsis.
    SynopsisLine line{.text = text, .options = OptionWords(text, true)};
    const OptionRow* chosen = nullptr;
    for (const OptionRow& row : OptionTable()) {
        if (!line.options.contains(std::string(row.name)) || row.mode == Request::Mode::Usage) {
            continue;
        }
        // Rows come in the table's order, not the line's. A later row takes over only if the
        // option chosen so far goes with that row's mode, so an option that can be both a mode and
        // a modifier gives way to the mode it modifies. Otherwise the first one found stays.
        if (chosen == nullptr || HasMode(chosen->goesWith, row.mode)) chosen = &row;
    }
    if (chosen != nullptr) line.mode = chosen->mode;
    return line;
}

// Checks both ways: first that nothing on a line is out of place, then that nothing the table
// allows is left out.
void CheckSynopses(const std::vector<SynopsisLine>& lines, const std::string& where) {
    for (const SynopsisLine& line : lines) {
        for (const std::string& name : line.options) {
            const OptionRow* row = FindOption(name);
            // The row is dereferenced next, so this has to be an ASSERT. It leaves only this
            // function, which must return void for it; the calling test goes on.
            ASSERT_NE(row, nullptr) << where << ": " << name << " in \"" << line.text << "\"";
            if (row->alone || row->endsOptions || line.mode == Request::Mode::Help ||
                line.mode == Request::Mode::Version) {
                continue;
            }
            EXPECT_TRUE(HasMode(row->goesWith, line.mode))
                << where << ": " << name << " does not go with \"" << line.text << "\"";
        }
    }
    // Every pairing of an option with a mode it modifies, and every option, shown.
    for (const OptionRow& row : OptionTable()) {
        bool shown = false;
        for (const SynopsisLine& line : lines) {
            shown = shown || line.options.contains(std::string(row.name));
        }
        EXPECT_TRUE(shown) << where << " has no synopsis with " << row.name;
        // A row with a mode of its own needs no pairing; being shown on some line is enough.
        if (row.mode != Request::Mode::Usage || row.endsOptions) continue;
        // Every number from 0 to 31 is tried as a mode, and those outside goesWith are skipped. A
        // mode numbered 32 or higher would go unchecked here.
        for (unsigned m = 0; m < 32; ++m) {
            auto mode = static_cast<Request::Mode>(m);
            if (!HasMode(row.goesWith, mode)) continue;
            bool paired = false;
            for (const SynopsisLine& line : lines) {
                // One line must have both the mode and the option; finding them on two different
                // lines does not count.
                paired =
                    paired || (line.mode == mode && line.options.contains(std::string(row.name)));
            }
            EXPECT_TRUE(paired) << where << ": no synopsis line shows " << row.name
                                << " in the mode of " << OptionsForModes(ModesOf({mode}));
        }
    }
}

TEST(OptionDocs, HelpShowsEveryOptionOfTheTableAndNoOther) {
    std::string help = HelpText();
    Names listed;
    // An entry is indented by exactly two spaces, so deeper continuation lines are passed over. "
    // -h, --help" gives "-h, " as group 1 and "--help" as group 2, and both names are listed.
    static const std::regex entry(R"(^  (-h, )?(--[a-z-]*)(?= |$))");
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (!std::regex_search(line, match, entry)) continue;
        listed.insert(match[2]);
        if (match[1].matched) listed.insert("-h");
        EXPECT_LE(line.size(), 79u) << line;
    }
    EXPECT_EQ(listed, TableNames());
    // Options mentioned outside the entries must exist in the table too.
    for (const std::string& name : OptionWords(help, false)) {
        EXPECT_NE(FindOption(name), nullptr) << "--help names " << name;
    }
}

TEST(OptionDocs, ManualPageDescribesEveryOptionOfTheTableAndNoOther) {
    std::string page = PlainRoff(Source("doc/talviron.1"));
    // Each option has its own paragraph: ".TP" then a line naming it first.
    std::string options = Between(page, ".SH OPTIONS", ".SH KEYS");
    Names described;
    // Only the option right after the paragraph's macro counts as described. One merely mentioned
    // further down does not, though the check of the whole page below still requires it to exist.
    static const std::regex item(R"(\.TP\n\.B[IR]? (-h, )?(--[a-z-]*|--)(?![a-z-]))");
    for (auto it = std::sregex_iterator(options.begin(), options.end(), item);
         it != std::sregex_iterator(); ++it) {
        described.insert((*it)[2]);
        if ((*it)[1].matched) described.insert("-h");
    }
    EXPECT_EQ(described, TableNames());
    for (const std::string& name : OptionWords(page, false)) {
        EXPECT_NE(FindOption(name), nullptr) << "the manual page names " << name;
    }

    std::string synopsis = Between(page, ".SH SYNOPSIS", ".SH DESCRIPTION");
    std::vector<SynopsisLine> lines;
    std::size_t start = 0;
    while (start < synopsis.size()) {
        // In "A\n.br\nB\n" the break is found at 2, so the first piece is "A\n" and the next
        // starts at 6, past the four characters of ".br\n". After the last break END is npos, and
        // substr cuts the oversized length at the end of the text.
        std::size_t end = synopsis.find(".br\n", start);
        lines.push_back(ReadSynopsis(synopsis.substr(start, end - start)));
        start = end == std::string::npos ? synopsis.size() : end + 4;
    }
    CheckSynopses(lines, "the manual page");
}

// The manual page's header names the package's version, CMake's project().
TEST(OptionDocs, ManualPageHasThePackagesVersion) {
    std::string page = Source("doc/talviron.1");
    std::string header = page.substr(0, page.find('\n'));
    // The closing quote is part of what is looked for, so a version 1.2 does not match a header
    // that says 1.2.3.
    EXPECT_NE(header.find("\"talviron " TALVIRON_PROJECT_VERSION "\""), std::string::npos)
        << header;
}

TEST(OptionDocs, ReadmeNamesEveryOptionOfTheTableAndNoOther) {
    std::string readme = Source("README.md");
    Names named;
    std::istringstream text(readme);
    // Read by lines so that a cmake line can be dropped whole; an option of the table that stands
    // only on such a line counts as not named.
    for (std::string line; std::getline(text, line);) {
        // Other programs' options (cmake --install) are theirs.
        if (line.find("cmake ") != std::string::npos) continue;
        for (const std::string& name : OptionWords(line, false)) {
            EXPECT_NE(FindOption(name), nullptr) << "the README names " << name;
            named.insert(name);
        }
    }
    for (const std::string& name : TableNames()) {
        // OptionWords was told to leave out bare dashes, so NAMED can never hold them.
        if (name != "--") {
            EXPECT_TRUE(named.contains(name)) << "the README lacks " << name;
        }
    }

    // The synopsis: the lines of the block under "## Usage" that start "talviron".
    std::string usage = Between(readme, "## Usage", "\n\n" + std::string("TALVIRON"));
    std::vector<SynopsisLine> lines;
    std::istringstream block(usage);
    for (std::string line; std::getline(block, line);) {
        if (line.starts_with("    talviron ")) lines.push_back(ReadSynopsis(line));
    }
    // Without this stop, an empty list would give a separate failure for each row of the table.
    ASSERT_FALSE(lines.empty());
    CheckSynopses(lines, "the README");
}

TEST(OptionDocs, CompletionOffersEveryOptionOfTheTableAndNoOther) {
    std::string script = ReadText(TALVIRON_COMPLETION);
    std::string list = Between(script, "_talviron_options=\"", "\"\n");
    // Between keeps the opening text, which would otherwise stick to the first option.
    list = list.substr(std::string("_talviron_options=\"").size());
    std::istringstream words(list);
    Names offered;
    // Splitting at any white space lets the list run over several lines.
    for (std::string word; words >> word;) offered.insert(word);
    Names table = TableNames();
    EXPECT_EQ(offered, table);
}

// A value the option takes, by the name its help gives the argument.
std::vector<std::string> Given(const OptionRow& row) {
    // The value is a word of its own after the name, not joined to it by "=". An option without an
    // argument gives its name alone.
    std::vector<std::string> words{std::string(row.name)};
    if (row.argument == "FIELD=ANSWER") {
        words.emplace_back("health=1");
    } else if (row.argument == "FILE") {
        words.emplace_back("doom2.wad");
    } else if (!row.argument.empty()) {
        words.emplace_back("1");
    }
    return words;
}

// The parser takes each option with every mode the table lets it go with,
// and refuses it, naming the modes it goes with, in every other.
TEST(OptionTable, TheParserHoldsEachOptionToItsModes) {
    std::vector<const OptionRow*> modes{nullptr};  // null: the full screen
    for (const OptionRow& row : OptionTable()) {
        if (row.mode != Request::Mode::Usage && !row.alone) modes.push_back(&row);
    }
    for (const OptionRow& option : OptionTable()) {
        if (option.mode != Request::Mode::Usage || option.endsOptions) continue;
        for (const OptionRow* mode : modes) {
            std::vector<std::string> arguments;
            if (mode != nullptr) arguments = Given(*mode);
            for (const std::string& word : Given(option)) arguments.push_back(word);
            // At least one file is given, and as many as the mode requires, so that a refusal
            // comes from the pairing and not from a missing file: a minimum of 0 gives f0, a
            // minimum of 2 gives f0 and f1.
            std::size_t files = mode != nullptr ? std::max<std::size_t>(mode->minFiles, 1) : 1;
            for (std::size_t i = 0; i < files; ++i) arguments.push_back("f" + std::to_string(i));
            Request::Mode wanted = mode != nullptr ? mode->mode : Request::Mode::FullScreen;
            std::string line;
            for (const std::string& word : arguments) line += word + " ";
            SCOPED_TRACE(line);
            if (HasMode(option.goesWith, wanted)) {
                // The option must also leave the mode as it was, not just be accepted.
                EXPECT_EQ(ParseRequest(arguments).mode, wanted);
            } else {
                try {
                    ParseRequest(arguments);
                    // Reached only when nothing was thrown. An exception of another type is not
                    // caught below and fails the test as well.
                    ADD_FAILURE() << "taken";
                } catch (const UsageError& error) {
                    EXPECT_EQ(error.message, std::string(option.name) + " goes with " +
                                                 OptionsForModes(option.goesWith));
                }
            }
        }
    }
}

}  // namespace
}  // namespace talviron
