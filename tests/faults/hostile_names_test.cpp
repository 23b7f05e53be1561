// File names holding escape sequences, control bytes and invalid UTF-8 are
// shown as visible escapes wherever the program prints them, and a long name
// keeps to its row of the status screen.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "control/command_line.hpp"
#include "control/program.hpp"
#include "control/scripting.hpp"
#include "fault_support.hpp"
#include "screen/status_screen.hpp"
#include "support/bytes.hpp"

namespace talviron::faults {
namespace {

struct HostileName {
    const char* what;
    std::string name;
    std::string shown;  // as every output shows it
};

const HostileName Names[] = {
    {"TitleSequence", "\x1b]0;owned\x07x.dsg", "\\x1b]0;owned\\x07x.dsg"},
    {"LineFeedAndReturn", "a\nb\rc\bd.dsg", "a\\x0ab\\x0dc\\x08d.dsg"},
    {"InvalidUtf8", "\xff\xfe\xc3.dsg", "\\xff\\xfe\\xc3.dsg"},
    {"C1Csi",
     "\xc2\x9b"
     "31m.dsg",
     "\\xc2\\x9b31m.dsg"},
    {"Delete", "x\x7f.dsg", "x\\x7f.dsg"},
};

// No byte that a terminal obeys: controls but the line feed ending a line,
// and no byte of the name's raw escapes.
bool Harmless(const std::string& text) {
    for (char ch : text) {
        auto byte = static_cast<unsigned char>(ch);
        if ((byte < 0x20 && byte != '\n') || byte == 0x7F || byte == 0xFF || byte == 0xFE) {
            return false;
        }
    }
    return text.find("\xc2\x9b") == std::string::npos;
}

// Each place a name is printed, as (what was printed, the line to find).
struct Output {
    const char* where;
    std::function<std::string(const std::string& name)> print;
    std::function<std::string(const std::string& shown)> line;
};

std::string Scripted(const std::vector<std::string>& arguments, bool wantErr) {
    std::ostringstream out, err;
    RunScripting(arguments, out, err, PosixFileOps());
    return wantErr ? err.str() : out.str();
}

// Through the whole command line, for the options RunScripting's own parse
// does not take (--diff).
std::string Parsed(const std::vector<std::string>& arguments) {
    std::ostringstream out, err;
    RunScripting(ParseRequest(arguments), out, err, PosixFileOps());
    return err.str();
}

const Output Outputs[] = {
    {"--print",
     [](const std::string& n) {
         return Scripted({"--print", n}, false);
     },
     [](const std::string& s) { return "File: " + s + "\n"; }},
    {"cannot open",
     [](const std::string& n) {
         return Scripted({"--print", n + "x"}, true);
     },
     [](const std::string& s) { return "talviron: cannot open " + s + "x: "; }},
    {"--diff cannot open",
     [](const std::string& n) {
         return Parsed({"--diff", n + "x", n});
     },
     [](const std::string& s) { return "talviron: cannot open " + s + "x: "; }},
    {"--diff read failure",
     [](const std::string& n) {
         std::filesystem::remove(n);
         std::filesystem::create_directory(n);
         return Parsed({"--diff", n, n});
     },
     [](const std::string& s) { return "talviron: cannot open " + s + ": "; }},
    {"usage error",
     [](const std::string& n) {
         return Scripted({"--max", n, n}, true);
     },
     [](const std::string& s) { return "one FILE only, not also " + s + " (try --help)\n"; }},
    {"--set error",
     [](const std::string& n) {
         return Scripted({"--set", "health=" + n, n}, true);
     },
     [](const std::string&) { return std::string("answer not understood"); }},
    // The save itself given as the WAD: not a WAD.
    {"--wad not a WAD",
     [](const std::string& n) {
         return Scripted({"--print", "--wad", n, n}, true);
     },
     [](const std::string& s) { return "talviron: " + s + ": not a WAD file"; }},
    {"not found",
     [](const std::string& n) {
         MemoryConsole console;
         ProgramOptions options;
         options.bannerMs = 0;
         RunProgram({n + "x"}, console, options);
         std::string all;
         for (const std::string& line : console.Transcript()) all += line + "\n";
         return all;
     },
     [](const std::string& s) { return "File: " + s + "x not found.\n"; }},
    {"status screen and row 46",
     [](const std::string& n) {
         ScriptedConsole console;
         std::string rows;
         console.Then([&] {
             rows = console.TextAt(55, 0, 25) + "\n";
             std::filesystem::remove(n);
         });
         console.Type("M");  // fails: the file is gone
         console.Then([&] { rows += console.RowText(NoticeRow) + "\n"; });
         console.Type("Q");
         ProgramOptions options;
         options.bannerMs = 0;
         RunProgram({n}, console, options);
         return rows;
     },
     [](const std::string& s) { return s + ": cannot open"; }},
};

TEST(HostileNames, EveryOutputShowsTheNameEscaped) {
    for (const HostileName& h : Names) {
        for (const Output& o : Outputs) {
            SCOPED_TRACE(std::string(h.what) + " in " + o.where);
            ScratchDir dir;
            support::WriteFile(h.name, ClassicSave());
            std::string printed = o.print(h.name);
            EXPECT_TRUE(Harmless(printed)) << printed;
            EXPECT_NE(printed.find(o.line(h.shown)), std::string::npos) << printed;
        }
    }
}

// The File: value keeps to columns 55-79 of row 0, its end after "...".
TEST(HostileNames, ALongNameKeepsToItsRow) {
    for (std::size_t length : {24u, 25u, 26u, 80u, 215u}) {
        SCOPED_TRACE(length);
        ScratchDir dir;
        std::string name = std::string(length - 6, 'n') + "Z0.dsg";
        support::WriteFile(name, ClassicSave());
        ScriptedConsole console;
        std::vector<std::string> rows;
        console.Then([&] {
            for (int row = 0; row < 3; ++row) rows.push_back(console.RowText(row));
        });
        console.Type("Q");
        ProgramOptions options;
        options.bannerMs = 0;
        ASSERT_EQ(RunProgram({name}, console, options), exit_status::Normal);
        ASSERT_EQ(rows.size(), 3u);
        std::string expected = length <= 25 ? name : "..." + name.substr(length - 22);
        EXPECT_EQ(rows[0].substr(49), "File: " + expected + std::string(25 - expected.size(), ' '));
        EXPECT_EQ(rows[1].substr(0, 55), std::string(50, ' ') + "Ver: ");
        EXPECT_EQ(rows[2].substr(0, 55), std::string(44, ' ') + "Game Desc: ");
    }
}

}  // namespace
}  // namespace talviron::faults
