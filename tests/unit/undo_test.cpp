// U at the command prompt, on a real DOOM 1.9 save: the bytes each command
// wrote (record and body alike) put back, one command at a time, and never
// over bytes another program has changed since.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "editing/command_prompt.hpp"
#include "editing/field_menu.hpp"
#include "screen/memory_console.hpp"
#include "screen/status_screen.hpp"
#include "test_support.hpp"

namespace talviron {
namespace {

using support::Image;
using support::ReadFile;

const char* const Fixture = "doom1-e1m1.dsg";

struct Prompted {
    support::TempDir dir;
    std::string path = dir.File("doomsav0.dsg");
    Image original = ReadFile(std::filesystem::path(TALVIRON_FIXTURES) / Fixture);
    std::optional<SaveFile> file;
    std::optional<Session> session;
    MemoryConsole console;

    Prompted() {
        support::WriteFile(path, original);
        file.emplace(path);
        session.emplace(Session{.save = Savegame{.file = *file}, .fileName = path});
        StartSession(*session);
    }
    void Command(const std::string& keys) {
        console.Type(keys);
        CommandPrompt(console, *session);
        DrawStatusScreen(console, *session);
    }
    std::string Notice() const {
        std::string row = console.RowText(NoticeRow);
        return row.substr(0, row.find_last_not_of(' ') + 1);
    }
};

// One whole edit from the prompt, with the 1.9 layout's menu stops.
std::string EditKeys(int row, const std::string& answer) {
    std::string keys = "C";
    for (int stop : MenuStops(Doom19Layout)) {
        if (stop == row) return keys + " " + answer + "\n{Esc}";
        keys += "{Down}";
    }
    throw std::invalid_argument("no menu stop at row " + std::to_string(row));
}

const std::string Health50 = EditKeys(4, "50");
const std::string Armor7 = EditKeys(5, "7");
const std::string Bullets3 = EditKeys(17, "3");
// Two edits in one visit of the field menu: one command.
const std::string TwoInOne = "C " + std::string("50\n") + "{Down} 7\n{Esc}";

const std::string Undone = "Undone: the bytes the last command wrote are as they were.";
const std::string NothingToUndo = "Nothing to undo.";

struct UndoCase {
    const char* name;
    std::vector<std::string> commands;
    // After each command, the file is as it was after command N (-1: as it
    // was before the first).
    std::vector<int> stateAfter;
    std::string lastNotice;
};

class UndoCommands : public ::testing::TestWithParam<UndoCase> {};

TEST_P(UndoCommands, PutBackTheBytesOfOneCommandAtATime) {
    const UndoCase& c = GetParam();
    ASSERT_EQ(c.commands.size(), c.stateAfter.size());
    Prompted p;
    std::vector<Image> states;
    for (std::size_t i = 0; i < c.commands.size(); ++i) {
        SCOPED_TRACE("command " + std::to_string(i) + ": " + c.commands[i]);
        p.Command(c.commands[i]);
        states.push_back(ReadFile(p.path));
        const Image& want = c.stateAfter[i] < 0 ? p.original : states.at(c.stateAfter[i]);
        EXPECT_EQ(support::Differences(states.back(), want), std::vector<std::int64_t>{});
        // A command that stands for a state of its own has written something.
        if (c.stateAfter[i] == static_cast<int>(i)) {
            EXPECT_NE(states.back(), i == 0 ? p.original : states[i - 1]);
        }
    }
    EXPECT_EQ(p.Notice(), c.lastNotice);
    EXPECT_EQ(p.console.KeysLeft(), 0u);
}

// clang-format off
const UndoCase UndoCases[] = {
    {"AfterM", {"M", "U"}, {0, -1}, Undone},
    {"TwiceAfterTwoEdits", {Health50, Armor7, "U", "U"}, {0, 1, 0, -1}, Undone},
    {"AmmunitionAndItsMaximum", {"M", Bullets3, "U"}, {0, 1, 0}, Undone},
    {"OneVisitOfTheMenuIsOneCommand", {TwoInOne, "U"}, {0, -1}, Undone},
    {"CommandsThatWriteNothingAreSkipped", {Health50, "P", "x", "C{Esc}", "U"}, {0, 0, 0, 0, -1},
     Undone},
    {"NothingToUndo", {"U"}, {-1}, NothingToUndo},
    {"BackToTheStartAndNoFurther", {Health50, "u", "U"}, {0, -1, -1}, NothingToUndo},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Undo, UndoCommands, ::testing::ValuesIn(UndoCases),
                         [](const auto& p) { return std::string(p.param.name); });

// The health of M is in the record and in the body; another program changes
// one of them, or a byte M did not write.
struct OtherProgramCase {
    const char* name;
    bool inRecord;  // the record's health byte, else one M did not write
    bool undone;
};

class UndoAfterAnotherProgram : public ::testing::TestWithParam<OtherProgramCase> {};

TEST_P(UndoAfterAnotherProgram, WritesNothingOverItsBytes) {
    const OtherProgramCase& c = GetParam();
    Prompted p;
    p.Command("M");
    Image afterM = ReadFile(p.path);
    auto health = AddressOf(p.session->save, FieldId::Health, p.session->current);
    ASSERT_TRUE(health);
    ASSERT_NE(afterM.at(health->position), p.original.at(health->position));
    // A byte of the description, which M leaves alone.
    const std::int64_t at = c.inRecord ? health->position : 3;
    Image changed = afterM;
    changed.at(at) ^= 0x01;
    support::WriteFile(p.path, changed);

    p.Command("U");
    Image want = changed;
    if (c.undone) {
        want = p.original;
        want.at(at) = changed.at(at);  // the other program's byte stays
    }
    EXPECT_EQ(support::Differences(ReadFile(p.path), want), std::vector<std::int64_t>{});
    EXPECT_EQ(p.Notice(),
              c.undone ? Undone : "Not undone: another program has changed those bytes since.");
}

INSTANTIATE_TEST_SUITE_P(Undo, UndoAfterAnotherProgram,
                         ::testing::Values(OtherProgramCase{"ByteMWrote", true, false},
                                           OtherProgramCase{"ByteMLeft", false, true}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace talviron
