// The README and the manual page say what the program prints: the keys of
// --json (every one, and no other), its layout names, and the rows of
// --print, taken from the program's own output for every fixture.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "control/field_names.hpp"
#include "control/scripting.hpp"
#include "savegame/layout.hpp"
#include "session/status_rows.hpp"
#include "test_support.hpp"

namespace talviron {
namespace {

using Names = std::set<std::string>;

// Reads the whole file at once. A file that can't be opened is a failed expectation naming the
// path, not an exception, and the result is then an empty string, so the caller's own checks go on
// to fail as well.
std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in) << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The path is relative to the source tree that the build passes in, so the test doesn't depend on
// the directory it is run from.
std::string Source(const std::string& relative) {
    return ReadText(std::string(TALVIRON_SOURCE_DIR) + "/" + relative);
}

// The text from FROM (included) to TO (excluded).
std::string Between(const std::string& text, const std::string& from, const std::string& to) {
    // A missing start fails the test and gives an empty text. A missing end is accepted: the
    // passage then runs to the end of the document.
    std::size_t start = text.find(from);
    EXPECT_NE(start, std::string::npos) << from;
    if (start == std::string::npos) return "";
    // The search for the end begins after the start marker, so an end that also occurs inside the
    // marker can't cut the passage short.
    std::size_t end = text.find(to, start + from.size());
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Collects capture group 1 of each match, so a pattern passed here must have that group. Repeats
// collapse in the set, and the order in the text is lost.
Names Matches(const std::string& text, const std::regex& pattern) {
    Names names;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern);
         it != std::sregex_iterator(); ++it) {
        names.insert((*it)[1]);
    }
    return names;
}

// `words` in Markdown.
Names Backticked(const std::string& text) {
    // A code span broken over an indented line is joined with one space first, so that it still
    // equals the name written on one line.
    std::string joined = std::regex_replace(text, std::regex("\n +"), " ");
    return Matches(joined, std::regex("`([^`]+)`"));
}

// The arguments of a roff request line, quotes taken off.
std::vector<std::string> RoffArguments(const std::string& line) {
    // Quoted arguments keep their inner blanks: `"a b" c` gives two words, "a b" and "c". A quote
    // that is never closed takes the rest of the line.
    std::vector<std::string> words;
    for (std::size_t i = 0; i < line.size();) {
        if (line[i] == ' ') {
            ++i;
        } else if (line[i] == '"') {
            std::size_t end = line.find('"', i + 1);
            words.push_back(line.substr(i + 1, end - i - 1));
            i = end == std::string::npos ? line.size() : end + 1;
        } else {
            std::size_t end = line.find(' ', i);
            words.push_back(line.substr(i, end - i));
            i = end == std::string::npos ? line.size() : end;
        }
    }
    return words;
}

// The words a roff paragraph sets in bold: all of .B, every other one of
// .BR, .BI (from the first) and .RB, .IB (from the second).
Names Bold(const std::string& roff) {
    // Roff's escaped hyphen and unbreakable space become the plain characters before the lines are
    // split, so `\-\-json` is compared as "--json".
    std::string text = std::regex_replace(roff, std::regex(R"(\\-)"), "-");
    text = std::regex_replace(text, std::regex(R"(\\~)"), " ");
    Names names;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::size_t space = line.find(' ');
        std::string request = line.substr(0, space);
        if (space == std::string::npos) continue;
        std::vector<std::string> words = RoffArguments(line.substr(space + 1));
        if (request == ".B") {
            // All the arguments of .B form one bold phrase, so they are joined with single blanks
            // into one name instead of being inserted separately.
            std::string all;
            for (const std::string& word : words) all += (all.empty() ? "" : " ") + word;
            names.insert(all);
        } else if (request == ".BR" || request == ".BI" || request == ".RB" || request == ".IB") {
            // In the two-font requests the fonts alternate by argument. `.BR wads ,` yields "wads"
            // from index 0, and `.RB ( wads )` yields "wads" from index 1.
            std::size_t first = request[1] == 'B' ? 0 : 1;
            for (std::size_t i = first; i < words.size(); i += 2) names.insert(words[i]);
        }
    }
    return names;
}

// Takes its first set by value and erases from that copy, so the caller's set is unchanged. Names
// of b that a doesn't hold are ignored.
Names Minus(Names a, const Names& b) {
    for (const std::string& name : b) a.erase(name);
    return a;
}

// An empty part is within any set, so the tests that use this also check that the names they
// collected include some expected ones.
bool Within(const Names& part, const Names& whole) {
    for (const std::string& name : part) {
        if (!whole.contains(name)) return false;
    }
    return true;
}

std::string Join(const Names& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return "{" + text + "}";
}

// Every fixture, and a classic save (the one format without bodies or WADs).
std::vector<std::string> Saves(const support::TempDir& dir) {
    // The classic save is generated in the caller's directory, the others are used where they lie.
    // Directory order is unspecified, which does no harm since the callers gather names into sets.
    std::vector<std::string> saves{unit::MakeSave(dir, "classic.dsg", unit::SaveSize)};
    for (const auto& entry : std::filesystem::directory_iterator(TALVIRON_FIXTURES)) {
        if (entry.path().extension() == ".dsg") saves.push_back(entry.path().string());
    }
    return saves;
}

// Only standard output is returned. The error text and the result of the run are dropped, so a
// caller has to notice a failed run from what is missing here.
std::string Output(const std::vector<std::string>& arguments) {
    std::ostringstream out, err;
    RunScripting(arguments, out, err);
    return out.str();
}

Names FieldNames() {
    Names names;
    for (const StatusRow& row : AllStatusRows()) names.insert(FieldName(row));
    return names;
}

Names RowLabels() {
    Names labels;
    for (const StatusRow& row : AllStatusRows()) labels.insert(LabelOf(row));
    return labels;
}

Names LayoutNames() {
    // The unknown layout's name is put in by hand so that it is in the set whatever AllLayouts
    // lists. The documents must therefore name it too.
    Names names{UnknownLayout.name};
    for (const Layout* layout : AllLayouts()) names.insert(layout->name);
    return names;
}

TEST(DocsMatch, JsonKeysAreThoseTheReadmeAndTheManualPageName) {
    support::TempDir dir;
    Names keys;  // the object's own, and a player's beyond the rows' fields
    const Names fields = FieldNames();
    for (const std::string& save : Saves(dir)) {
        std::string json = Output({"--json", save});
        ASSERT_FALSE(json.empty()) << save;
        // Indentation tells the levels apart: two blanks before a key mean the outer object, six
        // mean a player's object. A change to the JSON's indentation would leave these patterns
        // without matches.
        keys.merge(Matches(json, std::regex("\n  \"([a-z-]+)\":")));  // every one
        keys.merge(Minus(Matches(json, std::regex("\n      \"([a-z-]+)\":")), fields));
    }
    // Guards against an empty pass: one key from the players' level and one from the outer object
    // must have been found.
    EXPECT_TRUE(keys.contains("body-health") && keys.contains("wads")) << Join(keys);

    std::string readme = Between(Source("README.md"), "- `--json` keys:", "Numbers are numbers");
    Names documented;
    // The passage includes its own start marker, so `--json` is among the quoted words. Words that
    // begin with a hyphen are options, not keys.
    for (const std::string& word : Backticked(readme)) {
        if (word[0] != '-') documented.insert(word);
    }
    // The row fields the text names beside the keys (health) are fields.
    EXPECT_TRUE(Within(keys, documented)) << "the README's --json keys: " << Join(documented);
    // With the check above this works in both directions: no key is undocumented, and a documented
    // word that is no key must at least be a row's field.
    EXPECT_TRUE(Within(Minus(documented, keys), fields))
        << "the README's --json keys: " << Join(Minus(documented, keys));

    std::string page =
        Between(Source("doc/talviron.1"), "\n.B \\-\\-json\nPrint", "Numbers are JSON numbers");
    Names bold;
    // The page also sets layout values, options and the word FORMATS in bold in this passage. They
    // are taken out first, or they would count as documented keys that the output lacks.
    for (const std::string& word : Minus(Bold(page), LayoutNames())) {
        if (word[0] != '\\' && word[0] != '-' && word != "FORMATS") bold.insert(word);
    }
    EXPECT_TRUE(Within(keys, bold)) << "the manual page's --json keys: " << Join(bold);
    EXPECT_TRUE(Within(Minus(bold, keys), fields))
        << "the manual page's --json keys: " << Join(Minus(bold, keys));
}

TEST(DocsMatch, LayoutNamesAreTheReadmesFormatsAndTheManualPages) {
    // A row's first cell, up to a comma ("DSDA-Doom, a newer version ...").
    Names inTable = Matches(Between(Source("README.md"), "| Format | Recognised by", "\n\n"),
                            std::regex("\n\\| ([^|,]+?)(?:,[^|]*)? \\|"));
    // Equality, so a layout without a table row fails as much as a row without a layout. The
    // heading row isn't matched, because the passage starts at its bar and the pattern needs a
    // newline before it.
    EXPECT_EQ(inTable, LayoutNames()) << "the README's table under Savegames";
    std::string page =
        Between(Source("doc/talviron.1"), "\n.B \\-\\-json\nPrint", "Numbers are JSON numbers");
    EXPECT_TRUE(Within(LayoutNames(), Bold(page)))
        << "the manual page's layout values: " << Join(Bold(page));
}

TEST(DocsMatch, PrintRowsAreThoseTheReadmeAndTheManualPageName) {
    support::TempDir dir;
    Names labels;  // the header's, and a player's beyond the status screen's rows
    const Names rows = RowLabels();
    for (const std::string& save : Saves(dir)) {
        std::istringstream lines(Output({"--print", save}));
        // Turns false at the first "Player" line and stays so for the rest of the save. "Player"
        // itself is still collected, provided no status row has that label.
        bool header = true;  // every row of the header; a player's beyond the rows
        for (std::string line; std::getline(lines, line);) {
            // A line without ": " counts as a label in full, since find then gives npos and substr
            // takes everything.
            std::string label = line.substr(0, line.find(": "));
            header = header && label != "Player";
            if (header || !rows.contains(label)) labels.insert(label);
        }
    }
    EXPECT_TRUE(labels.contains("WAD") && labels.contains("Position")) << Join(labels);

    Names readme = Backticked(Between(Source("README.md"), "- `--print` rows:", "\n- "));
    Names capitalised;
    // The README quotes other words in this passage, such as the option itself. Row labels are
    // recognised by their capital, so a label beginning with a small letter would be missed here.
    for (const std::string& word : readme) {
        if (std::isupper(static_cast<unsigned char>(word[0])) != 0) capitalised.insert(word);
    }
    EXPECT_EQ(capitalised, labels) << "the README's --print rows";

    std::string page = Between(Source("doc/talviron.1"), "\n.B \\-\\-print\nPrint", "\n.TP");
    Names bold = Bold(page);
    EXPECT_TRUE(Within(Minus(labels, {"Player", "Position"}), bold))
        << "the manual page's --print header: " << Join(bold);
    // The page gives these two inside sample text and not in bold, so they are looked for in the
    // raw page with their colon and blank.
    for (const char* quoted : {"Player: ", "Position: "}) {
        EXPECT_NE(page.find(quoted), std::string::npos) << quoted;
    }
}

}  // namespace
}  // namespace talviron
