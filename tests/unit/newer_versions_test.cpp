// A version of a known family later than any the program knows: the header
// is shown, no player value the program cannot vouch for, and nothing is
// ever written, whichever way the user asks.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "control/program.hpp"
#include "control/scripting.hpp"
#include "control/startup.hpp"
#include "editing/command_prompt.hpp"
#include "screen/memory_console.hpp"
#include "screen/status_screen.hpp"
#include "support/bytes.hpp"
#include "support/temp_dir.hpp"
#include "test_support.hpp"

namespace talviron {
namespace {

using support::Image;

struct Newer {
    const char* fixture;
    std::int64_t at;  // where the version is changed
    std::vector<std::uint8_t> version;
    const char* layout;  // as --print names it
    const char* notice;  // the start of row 46 and of standard error's line
    const char* shown;   // the version, as --print shows it
    const char* wad;     // a WAD the header names
};

// clang-format off
const Newer Cases[] = {
    {"dsda21-map01-cheats.dsg", 24, {7, 0, 0, 0}, "DSDA-Doom",
     "DSDA-Doom save version 7 is newer than this program knows", "7", "freedoom2.wad"},
    {"dsda029-map01.dsg", 24, {8, 0, 0, 0}, "DSDA-Doom",
     "DSDA-Doom save version 8 is newer than this program knows", "8", "freedoom2.wad"},
    {"woof15-map01-cheats.dsg", 24, {'W', 'o', 'o', 'f', ' ', '1', '6', '.', '0', '.', '0', 0},
     "Woof!", "Woof! save \"Woof 16.0.0\" is newer than this program knows", "Woof 16.0.0",
     "freedoom2.wad"},
    {"nugget-map01-cheats.dsg", 24, {'N', 'u', 'g', 'g', 'e', 't', ' ', '9', '.', '0', '.', '0'},
     "Nugget Doom", "Nugget Doom save \"Nugget 9.0.0\" is newer than this program knows",
     "Nugget 9.0.0", "freedoom2.wad"},
};
// clang-format on

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

Outcome Script(const std::vector<std::string>& arguments) {
    std::ostringstream out, err;
    int status = RunScripting(arguments, out, err);
    return {status, out.str(), err.str()};
}

// The full screen's state on a save, as the main loop keeps it.
struct Screen {
    SaveFile file;
    MemoryConsole console;
    Session session;

    explicit Screen(const std::string& path)
        : file(path), session{.save = {.file = file, .readOnly = std::nullopt}, .fileName = path} {
        StartSession(session);
    }
};

Image NewerCopy(const Newer& c) {
    Image image = support::ReadFile(std::string(TALVIRON_FIXTURES) + "/" + c.fixture);
    support::PutBytes(image, c.at, c.version);
    return image;
}

TEST(NewerVersions, TheHeaderIsShownAndNoPlayerValue) {
    for (const Newer& c : Cases) {
        SCOPED_TRACE(c.notice);
        support::TempDir dir;
        std::string path = dir.File("save.dsg");
        support::WriteFile(path, NewerCopy(c));

        Outcome print = Script({"--print", path});
        EXPECT_EQ(print.status, 0) << print.err;
        EXPECT_NE(print.err.find(c.notice), std::string::npos) << print.err;
        EXPECT_NE(print.out.find(std::string("Ver: ") + c.shown + " (" + c.layout + ")\n"),
                  std::string::npos)
            << print.out;
        EXPECT_NE(print.out.find(c.wad), std::string::npos) << print.out;
        EXPECT_NE(print.out.find("\nHealth: ?\n"), std::string::npos) << print.out;
        // Every player row after the player's line says it cannot tell.
        std::istringstream lines(print.out.substr(print.out.find("Player: ")));
        std::string line;
        std::getline(lines, line);
        int rows = 0;
        while (std::getline(lines, line)) {
            ++rows;
            EXPECT_TRUE(line.ends_with(": ?")) << line;
        }
        EXPECT_GT(rows, 20);

        Outcome json = Script({"--json", path});
        EXPECT_EQ(json.status, 0) << json.err;
        EXPECT_EQ(json.out.find("\"health\""), std::string::npos) << json.out;
        EXPECT_EQ(json.out.find("\"armor\""), std::string::npos) << json.out;
        EXPECT_NE(json.out.find("\"player\": 1\n    }"), std::string::npos) << json.out;
        // In JSON a quote in the notice is escaped.
        std::string escaped;
        for (const char* ch = c.notice; *ch != '\0'; ++ch) {
            if (*ch == '"') escaped += '\\';
            escaped += *ch;
        }
        EXPECT_NE(json.out.find(escaped), std::string::npos) << json.out;

        // A warning: --check alone passes it, --strict does not.
        EXPECT_EQ(Script({"--check", path}).status, 0);
        Outcome check = Script({"--check", "--strict", path});
        EXPECT_EQ(check.status, 1);
        EXPECT_NE(check.out.find(std::string("not checked past the header: ") + c.notice),
                  std::string::npos)
            << check.out;
    }
}

// Every write path refuses: the scripting options, and M, the field menu,
// R and U on the full screen. The file stays byte for byte as it was.
TEST(NewerVersions, NothingIsEverWritten) {
    for (const Newer& c : Cases) {
        SCOPED_TRACE(c.notice);
        support::TempDir dir;
        std::string path = dir.File("save.dsg");
        const Image image = NewerCopy(c);
        support::WriteFile(path, image);

        const std::vector<std::vector<std::string>> scripts = {
            {"--set", "health=150"},
            {"--set", "skill=4"},
            {"--set", "armor=120", "--set", "god-mode=y"},
            {"--max"},
            {"--set", "position=start"},
        };
        for (std::vector<std::string> arguments : scripts) {
            arguments.push_back(path);
            Outcome run = Script(arguments);
            EXPECT_EQ(run.status, 1) << arguments[1];
            EXPECT_NE(run.err.find(c.notice), std::string::npos) << run.err;
            EXPECT_TRUE(support::ReadFile(path) == image) << arguments[1];
        }

        Screen screen(path);
        MemoryConsole& console = screen.console;
        Session& session = screen.session;
        for (const char* keys : {"M", "C 150\n{Esc}", "Ry", "U"}) {
            SCOPED_TRACE(keys);
            console.Type(keys);
            try {
                DrawStatusScreen(console, session);
                CommandPrompt(console, session);
                DrawStatusScreen(console, session);
            } catch (const ScriptEnded&) {
            }
            EXPECT_TRUE(support::ReadFile(path) == image);
        }
        DrawStatusScreen(console, session);
        EXPECT_EQ(console.RowText(NoticeRow).find(c.notice), 0U) << console.RowText(NoticeRow);
        EXPECT_NE(console.RowText(4).find("Health          : ?  "), std::string::npos)
            << console.RowText(4);
    }
}

}  // namespace
}  // namespace talviron
