// The savegame's description and version are shown byte for byte as glyphs:
// no byte of them moves the cursor, rings or reaches another row, and DOOM
// 1.9's description ends at its 24th byte.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "control/scripting.hpp"
#include "fault_support.hpp"
#include "savegame/fields.hpp"
#include "screen/status_screen.hpp"
#include "session/row_values.hpp"
#include "support/bytes.hpp"

namespace talviron::faults {
namespace {

struct HostileText {
    const char* what;
    const char* version;      // "version 105" or "version 109"
    std::string description;  // put at byte 0, 24 bytes at most
    std::string row2;         // row 2 from column 55, as cells
};

const HostileText Texts[] = {
    {"LineFeeds", "version 105", std::string(23, '\n') + '\0', std::string(23, '\n')},
    {"Bells", "version 105", std::string(5, '\a') + '\0', std::string(5, '\a')},
    {"BackspaceAndReturn", "version 109", std::string("ab\b\b\rcd") + '\0', "ab\b\b\rcd"},
    {"TwentyFourBytesNoZero", "version 109", std::string(24, 'D'), std::string(24, 'D')},
};

TEST(HostileTexts, EveryByteIsAGlyphOnItsOwnRow) {
    Image plain = ClassicSave();
    for (const HostileText& t : Texts) {
        SCOPED_TRACE(t.what);
        ScratchDir dir;
        auto save = [&](const std::string& description) {
            Image image = plain;
            std::copy(description.begin(), description.end(), image.begin());
            std::string version = t.version;
            std::copy(version.begin(), version.end(), image.begin() + 24);
            return image;
        };
        support::WriteFile("plain.dsg", save("PLAIN" + std::string(1, '\0')));
        support::WriteFile("t.dsg", save(t.description));
        auto draw = [](const char* name, MemoryConsole& console) {
            SaveFile file(name);
            Session session{.save = Savegame{.file = file}, .fileName = "t.dsg"};
            console.SetMode(DisplayMode::FullScreen);
            StartSession(session);
            DrawStatusScreen(console, session);
        };
        MemoryConsole reference, console;
        draw("plain.dsg", reference);
        draw("t.dsg", console);
        EXPECT_EQ(console.Bells(), 0);
        for (int row = 0; row < ScreenRows; ++row) {
            // Only the description's cells differ from a plain save's screen.
            for (int column = 0; column < ScreenColumns; ++column) {
                if (row == 2 && column >= 55) continue;
                ASSERT_EQ(console.Screen().At(column, row), reference.Screen().At(column, row))
                    << "column " << column << " row " << row;
            }
        }
        for (std::size_t i = 0; i < 25; ++i) {
            std::uint8_t want = i < t.row2.size() ? static_cast<std::uint8_t>(t.row2[i]) : ' ';
            if (i >= t.row2.size()) {
                EXPECT_TRUE(console.Screen().At(55 + static_cast<int>(i), 2).glyph == want ||
                            console.Screen().At(55 + static_cast<int>(i), 2).glyph == 0)
                    << "cell " << i;
            } else {
                EXPECT_EQ(console.Screen().At(55 + static_cast<int>(i), 2).glyph, want)
                    << "cell " << i;
            }
        }
    }
}

// --print and --json give DOOM 1.9's description as its 24 bytes, and the
// classic one up to its zero byte (255 bytes at most).
TEST(HostileTexts, ADescriptionWithoutZeroEndsAtItsWidth) {
    struct Case {
        const char* version;
        std::size_t shown;
    };
    for (Case c : {Case{"version 109", 24}, Case{"version 105", 24 + 11}}) {
        SCOPED_TRACE(c.version);
        ScratchDir dir;
        Image image = ClassicSave();
        std::fill(image.begin(), image.begin() + 24, std::uint8_t{'D'});
        std::string version = c.version;
        std::copy(version.begin(), version.end(), image.begin() + 24);
        support::WriteFile("t.dsg", image);
        std::ostringstream out, err;
        ASSERT_EQ(RunScripting({"--print", "t.dsg"}, out, err, PosixFileOps()), 0) << err.str();
        std::string expected = std::string(24, 'D') + (c.shown > 24 ? version : "");
        EXPECT_NE(out.str().find("Game Desc: " + expected + "\n"), std::string::npos) << out.str();
        std::ostringstream json;
        ASSERT_EQ(RunScripting({"--json", "t.dsg"}, json, err, PosixFileOps()), 0);
        EXPECT_NE(json.str().find("\"description\": \"" + expected + "\""), std::string::npos)
            << json.str();
    }
}

}  // namespace
}  // namespace talviron::faults
