// The options without the full screen: --print, --json, --set, --max and
// --player, run in-process on fixture savegames.

#include "control/scripting.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "control/command_line.hpp"
#include "control/field_names.hpp"
#include "control/program.hpp"
#include "control/startup.hpp"
#include "editing/field_menu.hpp"
#include "savegame/detect.hpp"
#include "screen/memory_console.hpp"
#include "screen/status_screen.hpp"
#include "session/session.hpp"
#include "session/status_rows.hpp"
#include "support/bytes.hpp"
#include "support/temp_dir.hpp"

namespace talviron {
namespace {

namespace fs = std::filesystem;
using support::Image;
using support::PutBytes;
using support::ReadFile;
using support::TempDir;
using support::WriteFile;

// The bytes go over what is there, with no terminator and no check of the bounds: the image must
// already reach past `at + text.size()`. Bytes after a text shorter than the old one keep their
// values.
void PutText(Image& image, std::size_t at, std::string_view text) {
    std::copy(text.begin(), text.end(), image.begin() + static_cast<std::ptrdiff_t>(at));
}

// A classic (DOOM 1.2) save with players 1 and 3, some values set, and a
// description that holds a quote, a backslash, control bytes and bytes
// from 0x80 up.
Image ClassicSave() {
    // Starting from zeros matters to the tests: a value not set below reads as 0 or N, which the
    // expected texts rely on, and the description and the version end at a zero byte.
    Image image(1254, 0);
    PutText(image, 0, "A\"\\\x01\x1b\x80\xff\x7f");
    PutText(image, 24, "version 105");
    // Byte 40 is the skill, 41 the episode and 42 the map, so this is E1M3 at skill 2. Bytes 43 to
    // 46 are the presence flags, 1 0 1 0: players 1 and 3 are there, 2 and 4 are not.
    PutBytes(image, 40, {2, 1, 3, 1, 0, 1, 0});  // skill, episode, map, presence
    // Player offsets count from the file's start for player 1.
    const std::size_t p1 = 0, p3 = 2 * 276;
    PutBytes(image, p1 + 82, {100, 0, 0, 0});  // health
    PutBytes(image, p1 + 86, {10});            // armour
    PutBytes(image, p1 + 90, {1});             // armour type
    PutBytes(image, p1 + 174, {1});            // pistol
    PutBytes(image, p1 + 202, {50});           // bullets
    // 200 is 0xC8, so the 0xFF that --max leaves in this byte can be told from the value set here.
    PutBytes(image, p1 + 218, {200});          // bullets maximum
    // 0x0A is 8 + 2. The 2 is god mode; the 8 is there to see what becomes of an unknown bit when
    // a cheat is edited.
    PutBytes(image, p1 + 242, {0x0A});         // god mode and a bit no row shows
    // Player 3 starts 552 bytes further on, so this health is at byte 634. Its values differ from
    // player 1's, so that output for the wrong player shows.
    PutBytes(image, p3 + 82, {77});
    PutBytes(image, p3 + 178, {1});  // shotgun
    return image;
}

// The path leads into the shared fixtures, not to a copy. A test that edits or changes the mode of
// a save must copy it into its TempDir first.
std::string FixturePath(const std::string& name) {
    return std::string(TALVIRON_FIXTURES_DIR) + "/" + name;
}

struct Outcome {
    // The exit status: 0 for a run that did its work, 1 for one that failed, 2 for a command line
    // that makes no sense.
    int status;
    std::string out;
    std::string err;
};

// Runs the options in this process with fresh streams, so that stdout and stderr can be checked
// apart and nothing carries over from an earlier call. A test makes a system call fail by
// replacing one function in a copy of PosixFileOps().
Outcome Script(std::vector<std::string> arguments, const FileOps& ops = PosixFileOps()) {
    std::ostringstream out, err;
    // The arguments go straight to RunScripting, not through ParseRequest, so a list that begins
    // with a file name is still taken as a scripting run here.
    int status = RunScripting(arguments, out, err, ops);
    return {status, out.str(), err.str()};
}

// The row's label as the status screen shows it, without blanks and colon.
std::string Label(const StatusRow& row) {
    std::string label = row.label;
    // The first two characters are dropped whatever they are. With the last letter at index L the
    // length is L - 1: in "  Health  :" the h is at 7, which gives 6 characters from index 2,
    // "Health".
    return label.substr(2, label.find_last_not_of(" :") - 1);
}

// The field menu's keys from the command prompt: C, Down to the row, Space,
// the answer, Enter, Escape.
std::string EditorKeys(const Layout& layout, int row, const std::string& answer) {
    std::string keys = "C";
    // One Down for each stop before the row's: a row at the third stop gives "C{Down}{Down}". This
    // needs MenuStops in the order in which Down moves. A row that is no stop would go past them
    // all, so callers pass only rows the layout has.
    for (int stop : MenuStops(layout)) {
        if (stop == row) break;
        keys += "{Down}";
    }
    return keys + " " + answer + "{Enter}{Esc}";
}

// Plays the keys to the whole program on a console in memory, then Q to quit. An ASSERT leaves
// only this function, so after a failure here the calling test goes on to compare its files.
void RunEditor(const std::string& path, const std::string& keys) {
    MemoryConsole console;
    console.Type(keys + "Q");
    ProgramOptions options;
    options.bannerMs = 0;
    ASSERT_EQ(RunProgram({path}, console, options), exit_status::Normal);
    // Keys left over mean that the program ended before the script did, so the edit meant by the
    // caller may not have been made.
    ASSERT_EQ(console.KeysLeft(), 0u);
}

// --print and --json.

TEST(ScriptPrint, ClassicSaveShowsHeaderThenEveryPresentPlayer) {
    TempDir dir;
    std::string path = dir.File("classic.dsg");
    WriteFile(path, ClassicSave());
    // "1 of 3" gives the highest player number present, not how many there are: this save has two
    // players. God Mode is Y from the bit 2 in 0x0A; the bit 8 has no line.
    std::string player1 =
        "Player: 1 of 3\nHealth: 100\nArmor: 10\nPistol: Y\nShotgun: N\nMachine Gun: N\n"
        "Rocket Launcher: N\nPlasma Gun: N\nBFG 9000: N\nChainsaw: N\nBullets: 50\nShells: 0\n"
        "Rockets: 0\nCells: 0\nBlue Card Key: N\nYellow Card Key: N\nRed Card Key: N\n"
        "Blue Skull Key: N\nYellow Skull Key: N\nRed Skull Key: N\nComputer Map: N\n"
        "Invulnerability: N\nLight Amp Visor: N\nPartial Inviso: N\nRadiation Suit: N\n"
        "Berzerk Mode: N\nNo Clipping: N\nGod Mode: Y\nSlow Motion: N\n"
        "Kills: 0\nItems: 0\nSecrets: 0\n";
    // The description's bytes come out as the characters of code page 437: 0x01 is U+263A, 0x1B
    // U+2190, 0x80 U+00C7, 0xFF U+00A0 and 0x7F U+2302. The quote and the backslash stay as they
    // are, unlike in --json.
    std::string header = "File: " + path +
                         "\nVer: version 105 (classic)\n"
                         "Game Desc: A\"\\\u263a\u2190\u00c7\u00a0\u2302\n"
                         "Map: E1M3\nEpisode: Knee-Deep In The Dead\nSkill: (2) Hurt me plenty\n"
                         "Time: 0:00\n";
    Outcome all = Script({"--print", path});
    EXPECT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(all.err, "");
    // An ASSERT, since substr below throws when the output is shorter than the two expected parts.
    ASSERT_TRUE(all.out.starts_with(header + player1)) << all.out;
    std::string player3 = all.out.substr(header.size() + player1.size());
    EXPECT_TRUE(
        player3.starts_with("Player: 3 of 3\nHealth: 77\nArmor: 0\nPistol: N\nShotgun: Y\n"))
        << player3;

    // Choosing a player drops the others' blocks and nothing else: the header stays, and the block
    // is the same text as in the full output, "3 of 3" included.
    Outcome one = Script({"--player", "3", "--print", path});
    EXPECT_EQ(one.status, 0);
    EXPECT_EQ(one.out, header + player3);
}

TEST(ScriptJson, ClassicSaveAsOneObject) {
    TempDir dir;
    std::string path = dir.File("classic.dsg");
    WriteFile(path, ClassicSave());
    // The value of --player is joined by = here; elsewhere it is the next argument.
    Outcome run = Script({"--json", "--player=1", path});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string expected =
        "{\n"
        "  \"file\": \"" +
        path +
        "\",\n"
        "  \"layout\": \"classic\",\n"
        "  \"version\": \"version 105\",\n"
        "  \"description\": \"A\\\"\\\\\\u263a\\u2190\\u00c7\\u00a0\\u2302\",\n"
        "  \"map\": 3,\n"
        "  \"map-name\": \"E1M3\",\n"
        "  \"episode\": 1,\n"
        "  \"skill\": 2,\n"
        "  \"level-time\": 0,\n"
        "  \"totals\": null,\n"
        "  \"wad-not-used\": null,\n"
        "  \"wads\": [],\n"
        "  \"read-only\": null,\n"
        "  \"last-player\": 3,\n"
        "  \"players\": [\n"
        "    {\n"
        "      \"player\": 1,\n"
        "      \"health\": 100,\n      \"dead\": false,\n      \"armor\": 10,\n"
        "      \"pistol\": true,\n"
        "      \"shotgun\": false,\n      \"machine-gun\": false,\n"
        "      \"rocket-launcher\": false,\n      \"plasma-gun\": false,\n"
        "      \"bfg-9000\": false,\n      \"chainsaw\": false,\n      \"bullets\": 50,\n"
        "      \"shells\": 0,\n      \"rockets\": 0,\n      \"cells\": 0,\n"
        "      \"blue-card-key\": false,\n      \"yellow-card-key\": false,\n"
        "      \"red-card-key\": false,\n      \"blue-skull-key\": false,\n"
        "      \"yellow-skull-key\": false,\n      \"red-skull-key\": false,\n"
        "      \"computer-map\": false,\n      \"invulnerability\": false,\n"
        "      \"light-amp-visor\": false,\n      \"partial-inviso\": false,\n"
        "      \"radiation-suit\": false,\n      \"berzerk-mode\": false,\n"
        "      \"no-clipping\": false,\n      \"god-mode\": true,\n      \"slow-motion\": false,\n"
        "      \"kills\": 0,\n      \"items\": 0,\n      \"secrets\": 0\n"
        "    }\n"
        "  ]\n"
        "}\n";
    EXPECT_EQ(run.out, expected);
}

// access(2) honouring the write permission bits even for root.
int AccessHonouringModeBits(const char* path, int mode) {
    struct stat st {};
    // Root passes access(2) for writing whatever the mode says, so the bits are looked at here.
    // 0222 is the write bit of owner, group and others: one of them is enough to go on to the real
    // call. If stat fails, access gives its own error.
    if ((mode & W_OK) != 0 && ::stat(path, &st) == 0 && (st.st_mode & 0222) == 0) {
        errno = EACCES;
        return -1;
    }
    return ::access(path, mode);
}

// A file that may be read but not written: --json says so, with the reason,
// where the format would allow edits; a writable copy says null.
TEST(ScriptJson, ReadOnlyFileGivesTheReason) {
    TempDir dir;
    std::string path = dir.File("doom2.dsg");
    fs::copy_file(FixturePath("doom2-map01.dsg"), path);
    FileOps ops = PosixFileOps();
    ops.access = AccessHonouringModeBits;
    // The writable case comes first, on the same file, so that the mode set below is the only
    // difference between the two runs.
    EXPECT_NE(Script({"--json", path}, ops).out.find("\n  \"read-only\": null,\n"),
              std::string::npos);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    // The text in brackets is the system's for EACCES, the errno that AccessHonouringModeBits
    // sets.
    const std::string reason = "Read-only: the file may not be written (Permission denied).";
    Outcome run = Script({"--json", path}, ops);
    // Being read-only is no failure for a run that only reads: the reason goes to both outputs and
    // the exit status stays 0.
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("\n  \"read-only\": \"" + reason + "\",\n"), std::string::npos)
        << run.out;
    EXPECT_NE(run.err.find(reason), std::string::npos) << run.err;
}

TEST(ScriptJson, FileNameIsEscapedAndRealSaveHasBodyHealth) {
    const std::string fixture = FixturePath("doom2-map01.dsg");
    ASSERT_TRUE(fs::exists(fixture)) << "no " << fixture;
    TempDir dir;
    // A quote and a line break in the name: the output must stay valid JSON.
    std::string path = dir.File("q\"\n.dsg");
    fs::copy_file(fixture, path);
    Outcome run = Script({"--json", path});
    EXPECT_EQ(run.status, 0) << run.err;
    std::string name = path.substr(0, path.size() - 7) + "q\\\"\\u000a.dsg";
    EXPECT_NE(run.out.find("  \"file\": \"" + name + "\",\n"), std::string::npos) << run.out;
    // The quote before each key keeps "health" from being found inside "body-health".
    for (const char* line :
         {"\"layout\": \"DOOM 1.9\",", "\"health\": 100,", "\"body-health\": 100,",
          "\"super-shotgun\": false,", "\"pistol\": true,", "\"bullets\": 50,"}) {
        EXPECT_NE(run.out.find(line), std::string::npos) << line;
    }
}

// Every value --print gives is the one the status screen shows on its row.
TEST(ScriptPrint, ValuesAreTheStatusScreens) {
    TempDir dir;
    std::vector<std::string> saves = {dir.File("classic.dsg")};
    WriteFile(saves[0], ClassicSave());
    for (const char* name : {"doom1-e1m1.dsg", "doom2-map01.dsg"}) {
        EXPECT_TRUE(fs::exists(FixturePath(name))) << "no " << FixturePath(name);
        saves.push_back(FixturePath(name));
    }
    for (const std::string& path : saves) {
        SCOPED_TRACE(path);
        // The player is named because a save can hold several, while the screen below shows one:
        // both must be player 1.
        Outcome run = Script({"--print", "--player", "1", path});
        ASSERT_EQ(run.status, 0) << run.err;
        MemoryConsole console;
        SaveFile file(path);
        Session session{.save = Savegame{.file = file}, .fileName = path};
        StartSession(session);
        DrawStatusScreen(console, session);
        int rowsCompared = 0;
        for (const StatusRow& row : AllStatusRows()) {
            // Skill is left out because --print gives it in the header with its name, as in "(2)
            // Hurt me plenty", not as a plain value.
            if (!LayoutHasRow(*session.save.layout, row) || row.field == FieldId::Skill) continue;
            // The header's texts begin at column 44, to the right of every value.
            std::string shown = console.TextAt(ValueColumn, row.row, 44 - ValueColumn);
            // For a blank value find_last_not_of gives npos, and npos + 1 wraps to 0: the whole
            // string is erased and the line is expected to end after the colon and blank.
            shown.erase(shown.find_last_not_of(' ') + 1);
            std::string label = Label(row);
            // The line breaks on both sides make this a match of a whole line: a shown 10 does not
            // pass for a printed 100.
            EXPECT_NE(run.out.find("\n" + label + ": " + shown + "\n"), std::string::npos)
                << label << " shows " << shown;
            ++rowsCompared;
        }
        // Guards against a loop that skips its rows and so passes without comparing. The classic
        // player's text has 28 values from Health to Slow Motion.
        EXPECT_GE(rowsCompared, 28);
    }
}

// --set and --max: the editor's own edits.

struct EditorAnswers {
    Editor editor;
    std::vector<std::string> answers;
};

// The answers tried on a row, by the kind of its editor. For counts they include hex ($FF is 255),
// a negative number, blanks around a number and one far above 16777215. --set must accept each
// with status 0, so a refused answer such as skill=5 belongs in Failures instead. A kind without
// an entry here is not compared at all.
const EditorAnswers AnswersByEditor[] = {
    {Editor::Count, {"MAX", "150", "$FF", "-5", " 12 ", "99999999999"}},
    {Editor::FlagByte, {"y", "NO"}},
    {Editor::TimedPower, {"Yes", "n"}},
    {Editor::CheatBit, {"y", "n"}},
    {Editor::Skill, {"3", "1", "max"}},
};

// For each save, the player --player names and the P presses that reach it.
struct SaveCase {
    std::string path;
    std::string player;
    // Player 3 takes two presses from player 1, although player 2 is absent.
    std::string pKeys;
};

// The classic save appears twice, once for each of its players. It is written into `dir`, which
// must therefore outlive the cases, under a name apart from editor.dsg and script.dsg, so that the
// copies made from it do not overwrite it.
std::vector<SaveCase> EditCases(const TempDir& dir) {
    std::string classic = dir.File("classic-source.dsg");
    WriteFile(classic, ClassicSave());
    std::vector<SaveCase> cases = {{classic, "1", ""}, {classic, "3", "PP"}};
    for (const char* name : {"doom1-e1m1.dsg", "doom2-map01.dsg"}) {
        EXPECT_TRUE(fs::exists(FixturePath(name))) << "no " << FixturePath(name);
        cases.push_back({FixturePath(name), "1", ""});
    }
    return cases;
}

// --set FIELD=ANSWER leaves the file byte for byte as the field menu does,
// for every row of both layouts and answers of every kind.
TEST(ScriptSet, EveryRowWritesWhatTheEditorWrites) {
    TempDir dir;
    int compared = 0;
    for (const SaveCase& save : EditCases(dir)) {
        SaveFile source(save.path);
        const Layout& layout = *DetectLayout(source).layout;
        for (const StatusRow& row : AllStatusRows()) {
            if (!LayoutHasRow(layout, row)) continue;
            for (const EditorAnswers& kind : AnswersByEditor) {
                if (kind.editor != row.editor) continue;
                for (const std::string& answer : kind.answers) {
                    SCOPED_TRACE(save.path + " player " + save.player + ": " + FieldName(row) +
                                 "=" + answer);
                    std::string byEditor = dir.File("editor.dsg");
                    std::string byScript = dir.File("script.dsg");
                    // Both files start again from the source for each answer, so an edit is never
                    // judged on top of the one before. Without overwrite_existing the second round
                    // would fail, as the files are there already.
                    fs::copy_file(save.path, byEditor, fs::copy_options::overwrite_existing);
                    fs::copy_file(save.path, byScript, fs::copy_options::overwrite_existing);
                    // The P presses come before C, so that the menu is opened on the player that
                    // --player names.
                    RunEditor(byEditor, save.pKeys + EditorKeys(layout, row.row, answer));
                    Outcome run = Script({"--set", FieldName(row) + "=" + answer, "--player",
                                          save.player, byScript});
                    EXPECT_EQ(run.status, 0) << run.err;
                    EXPECT_TRUE(ReadFile(byEditor) == ReadFile(byScript));
                    // An answer equal to the old value is reported too: --set names its field even
                    // when nothing changes.
                    EXPECT_TRUE(run.out.starts_with(Label(row) + ": ")) << run.out;
                    ++compared;
                }
            }
        }
    }
    // At least 150 comparisons, so that the filters above cannot quietly leave nothing to compare.
    EXPECT_GE(compared, 2 * 75);
}

// The M key serves as the reference: it and --max start from equal copies, and the files must end
// up equal byte for byte.
TEST(ScriptMax, WritesWhatMDoesAndPrintsEachChange) {
    TempDir dir;
    for (const SaveCase& save : EditCases(dir)) {
        SCOPED_TRACE(save.path + " player " + save.player);
        std::string byEditor = dir.File("editor.dsg");
        std::string byScript = dir.File("script.dsg");
        fs::copy_file(save.path, byEditor, fs::copy_options::overwrite_existing);
        fs::copy_file(save.path, byScript, fs::copy_options::overwrite_existing);
        RunEditor(byEditor, save.pKeys + "M");
        Outcome run = Script({"--max", "--player", save.player, byScript});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(ReadFile(byEditor) == ReadFile(byScript));
        EXPECT_NE(run.out.find("Health: "), std::string::npos);
        EXPECT_NE(run.out.find(" -> 199\n"), std::string::npos) << run.out;
        // 16777215 is 0xFFFFFF, three full bytes. Health stops at 199 instead.
        EXPECT_NE(run.out.find("Cells: 0 -> 16777215\n"), std::string::npos) << run.out;
        // M leaves these alone, so they are not reported.
        EXPECT_EQ(run.out.find("Invulnerability"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("Skill"), std::string::npos) << run.out;
    }
}

// One spelling, the row's, in every output; the other is understood.
TEST(ScriptSet, ArmourIsArmor) {
    TempDir dir;
    std::string path = dir.File("doom.dsg");
    fs::copy_file(FixturePath("doom1-e1m1.dsg"), path);
    Outcome run = Script({"--set", "armour=50", path});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Armor: 0 -> 50\n");
    // This run starts from the 50 that the first one reported, which shows that it reached the
    // file. The field's name is understood in capitals too.
    Outcome again = Script({"--set", "ARMOR=60", path});
    EXPECT_EQ(again.out, "Armor: 50 -> 60\n");
    for (const char* option : {"--print", "--json"}) {
        Outcome shown = Script({option, path});
        // Without its first letter the search finds both "Armour" and "armour".
        EXPECT_EQ(shown.out.find("rmour"), std::string::npos) << shown.out;
    }
}

// Edits apply from left to right, --max in its place among them: bullets=150 is overwritten by it,
// while health=5 comes after it and stands. The report compares the values before the first edit
// with those after the last.
TEST(ScriptSet, SeveralEditsInOrderEachReportedOnce) {
    TempDir dir;
    std::string path = dir.File("classic.dsg");
    WriteFile(path, ClassicSave());
    Outcome run = Script({"--set", "bullets=150", "--set", "BFG=y", "--set", "god-mode=n", "--max",
                          "--set", "health=5", "--set=no-clipping=yes", path});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    Image image = ReadFile(path);
    const std::size_t p1 = 0;
    EXPECT_EQ(image[p1 + 82], 5);      // the last --set after --max
    EXPECT_EQ(image[p1 + 85], 0);      // the health slot's 4th byte stays 0
    EXPECT_EQ(image[p1 + 218], 0xFF);  // bullets maximum by --max
    EXPECT_EQ(image[p1 + 194], 1);     // bfg by its first word
    EXPECT_EQ(image[p1 + 242], 1);     // rebuilt: only no clipping; bit 8 cleared
    // The lines follow the order of the rows, not of the arguments, and the steps between do not
    // show: Bullets goes from 50 to 16777215 without the 150. Pistol is missing because it was Y
    // already and only --max touched it.
    EXPECT_EQ(run.out,
              "Health: 100 -> 5\nArmor: 10 -> 200\nShotgun: N -> Y\nMachine Gun: N -> Y\n"
              "Rocket Launcher: N -> Y\nPlasma Gun: N -> Y\nBFG 9000: N -> Y\nChainsaw: N -> Y\n"
              "Bullets: 50 -> 16777215\nShells: 0 -> 16777215\nRockets: 0 -> 16777215\n"
              "Cells: 0 -> 16777215\nBlue Card Key: N -> Y\nYellow Card Key: N -> Y\n"
              "Red Card Key: N -> Y\nBlue Skull Key: N -> Y\nYellow Skull Key: N -> Y\n"
              "Red Skull Key: N -> Y\nComputer Map: N -> Y\nPartial Inviso: N -> Y\n"
              "Berzerk Mode: N -> Y\nNo Clipping: N -> Y\nGod Mode: Y -> N\n");
}

// What goes wrong.

struct Failure {
    std::string what;
    // Two more words are replaced: "NOFILE" by a path where nothing is, "DIR" by a folder.
    std::vector<std::string> arguments;  // "SAVE" stands for the classic save
    int status;
    // A part of what stderr must hold, not the whole of it.
    std::string message;
};

// Several cases put a good edit before the bad one, such as armor=5 before health=12x. They hold
// the rule that a run is checked as a whole before its first write: if edits were written as they
// are met, the file would be changed by then. Status 2 is for a malformed command line; a
// well-formed one that does not fit the save, such as player 0, gives 1.
const Failure Failures[] = {
    {"unknown field",
     {"--set", "speed=3", "SAVE"},
     1,
     "no field named \"speed\"; the fields are: health armor"},
    {"ambiguous field",
     {"--set", "red=y", "SAVE"},
     1,
     "\"red\" could be red-card-key or red-skull-key"},
    {"field the layout lacks",
     {"--set", "super-shotgun=y", "SAVE"},
     1,
     "the classic layout has no Super Shotgun"},
    {"number not understood",
     {"--set", "armor=5", "--set", "health=12x", "SAVE"},
     1,
     "--set health=12x: answer not understood (a number 0-16777215, $ and hex digits, or MAX)"},
    {"yes/no not understood",
     {"--max", "--set", "pistol=maybe", "SAVE"},
     1,
     "--set pistol=maybe: answer not understood (Y, yes, N or no)"},
    {"skill not understood", {"--set", "skill=$", "SAVE"}, 1, "(a number 0-4, or MAX)"},
    // Not brought down to 4: a skill outside the game's is refused.
    {"skill out of range",
     {"--set", "health=5", "--set", "skill=5", "SAVE"},
     1,
     "--set skill=5: Skill is 0 to 4; nothing written"},
    {"absent player, edit",
     {"--player", "2", "--max", "SAVE"},
     1,
     "player 2 is not in this savegame (it has players 1, 3)"},
    {"absent player, print", {"--player", "9", "--print", "SAVE"}, 1, "player 9 is not in this"},
    {"player 0", {"--player", "0", "--json", "SAVE"}, 1, "player 0 is not in this"},
    {"missing file", {"--print", "NOFILE"}, 1, "cannot open"},
    {"directory", {"--set", "health=1", "DIR"}, 1, "cannot open"},
    {"player not a number",
     {"--player", "two", "--print", "SAVE"},
     2,
     "--player needs a player number"},
    {"--set without =", {"--set", "health", "SAVE"}, 2, "--set needs FIELD=ANSWER"},
    {"--set =ANSWER", {"--set", "=5", "SAVE"}, 2, "--set needs FIELD=ANSWER"},
    {"--set last", {"SAVE", "--set"}, 2, "--set needs a value"},
    {"--print=x", {"--print=x", "SAVE"}, 2, "--print takes no value"},
    {"two modes", {"--print", "--json", "SAVE"}, 2, "go one at a time"},
    {"print and set", {"--set", "health=1", "--print", "SAVE"}, 2, "go one at a time"},
    {"--player alone", {"--player", "1", "SAVE"}, 2, "--player goes with"},
    {"unknown option", {"--print", "--colour", "SAVE"}, 2, "unknown option --colour"},
    {"no file", {"--max"}, 2, "no FILE given"},
    {"two files to edit", {"--max", "SAVE", "SAVE"}, 2, "one FILE only"},
};

TEST(ScriptErrors, ClearMessageExitStatusAndNothingWritten) {
    for (const Failure& failure : Failures) {
        SCOPED_TRACE(failure.what);
        // A new folder for each case, so a save changed by one failure cannot affect the next.
        TempDir dir;
        std::string path = dir.File("classic.dsg");
        WriteFile(path, ClassicSave());
        fs::create_directory(dir.File("dir"));
        std::vector<std::string> arguments;
        for (std::string argument : failure.arguments) {
            // Only an argument that is the word alone is replaced, not one that contains it.
            if (argument == "SAVE") argument = path;
            if (argument == "NOFILE") argument = dir.File("missing.dsg");
            if (argument == "DIR") argument = dir.File("dir");
            arguments.push_back(argument);
        }
        Outcome run = Script(arguments);
        EXPECT_EQ(run.status, failure.status);
        EXPECT_NE(run.err.find(failure.message), std::string::npos) << run.err;
        EXPECT_TRUE(run.err.starts_with("talviron: ")) << run.err;
        if (failure.status == 2) {
            EXPECT_NE(run.err.find("(try --help)"), std::string::npos);
        }
        EXPECT_EQ(run.out, "");
        // ClassicSave builds the same bytes at each call, so it stands for the file as it was
        // before the run.
        EXPECT_TRUE(ReadFile(path) == ClassicSave());
    }
}

// The file opens but every read or every write fails.
ssize_t FailingPread(int, void*, size_t, off_t) {
    errno = EIO;
    return -1;
}
ssize_t FailingPwrite(int, const void*, size_t, off_t) {
    errno = EIO;
    return -1;
}

TEST(ScriptErrors, FailedReadOrWriteIsReportedWithExitOne) {
    TempDir dir;
    std::string path = dir.File("classic.dsg");
    WriteFile(path, ClassicSave());
    // Each copy has one function replaced, so opening the file still works and the failure comes
    // from the read or the write itself.
    FileOps unreadable = PosixFileOps();
    unreadable.pread = FailingPread;
    FileOps unwritable = PosixFileOps();
    unwritable.pwrite = FailingPwrite;

    // A value that cannot be read does not stop the printing: it is shown as "?", and the failure
    // is told by stderr and the status.
    Outcome print = Script({"--print", path}, unreadable);
    EXPECT_EQ(print.status, 1);
    EXPECT_NE(print.out.find("Health: ?\n"), std::string::npos) << print.out;
    EXPECT_NE(print.err.find("cannot read"), std::string::npos) << print.err;

    Outcome set = Script({"--set", "health=5", path}, unreadable);
    EXPECT_EQ(set.status, 1);
    EXPECT_NE(set.err.find("(nothing written)"), std::string::npos) << set.err;
    EXPECT_EQ(set.out, "");

    Outcome write = Script({"--set", "health=5", path}, unwritable);
    EXPECT_EQ(write.status, 1);
    EXPECT_NE(write.err.find("cannot write"), std::string::npos) << write.err;
    // The second number is what the file holds after the attempt, not the answer given: the write
    // of 5 failed, so health is still 100.
    EXPECT_EQ(write.out, "Health: 100 -> 100\n");
    EXPECT_TRUE(ReadFile(path) == ClassicSave());
}

// Not failures: the edit is made, or not, and the user is told why on stderr.
TEST(ScriptNotices, EmptyAnswerUnknownVersionAndMissingBody) {
    TempDir dir;
    std::string path = dir.File("classic.dsg");
    WriteFile(path, ClassicSave());
    // Two blanks count as an empty answer. It is no mistake, as 12x is, so the status is 0 and no
    // change is reported.
    Outcome empty = Script({"--set", "health=  ", path});
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.out, "");
    EXPECT_NE(empty.err.find("an empty answer changes nothing"), std::string::npos);
    EXPECT_TRUE(ReadFile(path) == ClassicSave());

    Image odd = ClassicSave();
    // The length is given because a view made from the literal alone would end at its first zero.
    // Only 6 of the 11 characters of "version 105" would then be replaced, leaving "v1.666n 105".
    PutText(odd, 24, std::string_view("v1.666\0\0\0\0\0", 11));
    WriteFile(path, odd);
    Outcome unknown = Script({"--print", path});
    EXPECT_EQ(unknown.status, 0);
    EXPECT_NE(unknown.err.find("Unrecognised savegame version"), std::string::npos);

    // A 1.9 save without its map data: the record is written, the body not found.
    Image bare(52 + 280 + 16, 0);
    PutText(bare, 24, "version 109");
    // Marks player 1 as present; without it there would be no player to edit.
    PutBytes(bare, 43, {1});
    WriteFile(path, bare);
    Outcome body = Script({"--set", "health=50", path});
    EXPECT_EQ(body.status, 0);
    EXPECT_EQ(body.out, "Health: 0 -> 50\n");
    EXPECT_NE(body.err.find("The player's body was not found"), std::string::npos);
    // In this layout player 1's record starts at byte 52 and its health is 32 bytes in, at 84; in
    // the classic save it is at 82.
    EXPECT_EQ(ReadFile(path)[52 + 32], 50);
}

// Checks which mode ParseRequest picks from the arguments, then that the help names the scripting
// options.
TEST(ScriptCommandLine, ScriptingOptionsAreDispatchedAndPlainFileIsStillTheEditor) {
    using Mode = Request::Mode;
    EXPECT_EQ(ParseRequest({"--print", "a"}).mode, Mode::Print);
    EXPECT_EQ(ParseRequest({"--set=health=1", "a"}).mode, Mode::Edit);
    // --player does not choose a mode itself: the search goes on to --max, which does.
    EXPECT_EQ(ParseRequest({"--player", "1", "--max", "a"}).mode, Mode::Edit);
    // A file name in first place means the full screen, even with a scripting option after it.
    Request plain = ParseRequest({"a.dsg", "--print"});
    EXPECT_EQ(plain.mode, Mode::FullScreen);
    EXPECT_EQ(plain.fileName, "a.dsg");
    // After "--" an argument is a file name even if it looks like an option.
    EXPECT_EQ(ParseRequest({"--", "--print"}).fileName, "--print");

    MemoryConsole console;
    ShowHelp(console);
    std::string help;
    // The screen's lines are joined into one text so that an option is found on whichever line it
    // stands.
    for (const std::string& line : console.Transcript()) help += line + "\n";
    for (const char* option :
         {"--print FILE", "--json FILE", "--set FIELD=ANSWER", "--max", "--player N"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
}

}  // namespace
}  // namespace talviron
