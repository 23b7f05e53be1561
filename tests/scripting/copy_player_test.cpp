// --copy-player FROM TO on the real saves of tests/fixtures: every carried
// field between every pair of formats, what is refused (nothing written
// then), and --dry-run.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "control/command_line.hpp"
#include "control/scripting.hpp"
#include "savegame/body_position.hpp"
#include "savegame/player_writes.hpp"
#include "session/session.hpp"
#include "support/bytes.hpp"
#include "support/temp_dir.hpp"

namespace talviron {
namespace {

namespace fs = std::filesystem;
using support::ReadFile;
using F = FieldId;

std::string Fixture(const std::string& name) {
    return std::string(TALVIRON_FIXTURES_DIR) + "/" + name;
}

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

Outcome Script(const std::vector<std::string>& arguments, const FileOps& ops = PosixFileOps()) {
    std::ostringstream out, err;
    int status = RunScripting(arguments, out, err, ops);
    return {status, out.str(), err.str()};
}

const fs::file_time_type LongAgo = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365);

std::string Copy(const support::TempDir& dir, const std::string& fixture, const std::string& name) {
    std::string path = dir.File(name);
    fs::copy_file(Fixture(fixture), path);
    fs::last_write_time(path, LongAgo);
    return path;
}

// A save opened for one look or one set of writes, on its first player.
struct Open {
    SaveFile file;
    Session session;
    SaveFile::Command command;
    Open(const std::string& path, bool write, int player = -1)
        : file(path, PosixFileOps(), write ? OpenMode::ReadWrite : OpenMode::ReadOnly),
          session{.save = Savegame{.file = file}, .fileName = path},
          command(file, write) {
        StartSession(session);
        if (player >= 0) SelectPlayer(session, player);
    }
    std::optional<std::int64_t> Value(FieldId id) {
        auto address = AddressOf(session.save, id, session.current);
        if (!address) return std::nullopt;
        NumberRead read = ReadField(file, *address);
        if (!read.ok) return std::nullopt;
        return read.value;
    }
    std::optional<std::int64_t> BodyHealth() {
        auto address = AddressOf(session.save, F::Health, session.current);
        auto body = BodyHealthAddress(session.save, session.current);
        if (!address || !body) return std::nullopt;
        return ReadField(file, {address->field, *body}).value;
    }
};

// Two inventories that differ in every field, so that whatever a save
// holds, one of them changes each field. Both keep what the ports' records
// must hold to be written (the fist, a maximum of the game's own).
using Values = std::map<FieldId, std::int64_t>;

// clang-format off
const Values InventoryA = {
    {F::Health, 57}, {F::Armor, 123}, {F::ArmorType, 1},
    {F::Fist, 1}, {F::Pistol, 1}, {F::Shotgun, 0}, {F::Chaingun, 1}, {F::RocketLauncher, 0},
    {F::PlasmaGun, 1}, {F::Bfg9000, 0}, {F::Chainsaw, 1}, {F::SuperShotgun, 0},
    {F::Backpack, 1}, {F::BulletsMax, 400}, {F::ShellsMax, 100}, {F::RocketsMax, 100}, {F::CellsMax, 600},
    {F::Bullets, 321}, {F::Shells, 77}, {F::Rockets, 66}, {F::Cells, 555},
    {F::BlueCard, 1}, {F::YellowCard, 0}, {F::RedCard, 1},
    {F::BlueSkull, 0}, {F::YellowSkull, 1}, {F::RedSkull, 0}, {F::ComputerMap, 1},
    {F::Invulnerability, 1234}, {F::LightAmp, 0}, {F::PartialInvisibility, 3456},
    {F::RadiationSuit, 0}, {F::Berserk, 1}, {F::Cheats, 5},
};
const Values InventoryB = {
    {F::Health, 142}, {F::Armor, 7}, {F::ArmorType, 2},
    {F::Fist, 1}, {F::Pistol, 0}, {F::Shotgun, 1}, {F::Chaingun, 0}, {F::RocketLauncher, 1},
    {F::PlasmaGun, 0}, {F::Bfg9000, 1}, {F::Chainsaw, 0}, {F::SuperShotgun, 1},
    {F::Backpack, 0}, {F::BulletsMax, 200}, {F::ShellsMax, 50}, {F::RocketsMax, 50}, {F::CellsMax, 300},
    {F::Bullets, 199}, {F::Shells, 3}, {F::Rockets, 49}, {F::Cells, 1},
    {F::BlueCard, 0}, {F::YellowCard, 1}, {F::RedCard, 0},
    {F::BlueSkull, 1}, {F::YellowSkull, 0}, {F::RedSkull, 1}, {F::ComputerMap, 0},
    {F::Invulnerability, 0}, {F::LightAmp, 2345}, {F::PartialInvisibility, 0},
    {F::RadiationSuit, 4567}, {F::Berserk, 0}, {F::Cheats, 2},
};
// clang-format on

// x, y, z in 16.16 fixed point and the angle, apart for each inventory.
BodyPosition PositionOf(const Values& values) {
    bool a = &values == &InventoryA;
    return {.x = a ? -100 * 65536 - 32768 : 1000 * 65536,
            .y = a ? -150 * 65536 : 321 * 65536 + 1,
            .z = a ? 0 : 8 * 65536,
            .angle = a ? 0x40000000u : 0xc0000000u};
}

// Puts values and a position into player 1 of the save at path.
void Give(const std::string& path, const Values& values) {
    Open save(path, true);
    for (const auto& [id, value] : values) {
        ASSERT_EQ(WriteValue(save.session.save, save.session.current, id, value),
                  WriteResult::Written);
    }
    BodyPosition at = PositionOf(values);
    ASSERT_EQ(MoveBody(save.session.save, save.session.current,
                       {.x = at.x, .y = at.y, .z = at.z, .angle = at.angle, .heights = {}}),
              MoveResult::Written);
    ASSERT_TRUE(save.file.Flush());
    ASSERT_FALSE(save.file.TakeFailure());
}

// One save of each format (and complevel) the editor writes, all of MAP01.
struct Format {
    const char* name;
    const char* fixture;
};
const Format Formats[] = {
    {"Chocolate", "doom2-map01.dsg"}, {"Crispy", "crispy-map01.dsg"},
    {"Woof221", "woof-map01.dsg"},    {"Woof109", "woof109-map01-cheats.dsg"},
    {"DsdaCl21", "dsda21-map01.dsg"}, {"DsdaCl2", "dsda2-map01-cheats.dsg"},
    {"Dsda027", "dsda027-map01.dsg"}, {"Dsda028", "dsda028-map01.dsg"},
    {"Dsda029", "dsda029-map01.dsg"}, {"Woof14", "woof14-map01.dsg"},
    {"Woof15", "woof15-map01.dsg"},   {"Nugget5", "nugget-map01.dsg"},
};

struct Pair {
    Format from;
    Format to;
};

std::vector<Pair> AllPairs() {
    std::vector<Pair> pairs;
    for (const Format& from : Formats) {
        for (const Format& to : Formats) pairs.push_back({from, to});
    }
    return pairs;
}

class CopyBetween : public ::testing::TestWithParam<Pair> {};

// Every field, the body's health and its position arrive as FROM holds
// them, with each inventory; TO still checks sound and is written only in
// the player's values.
TEST_P(CopyBetween, CarriesEveryField) {
    const Pair& pair = GetParam();
    for (const Values* values : {&InventoryA, &InventoryB}) {
        SCOPED_TRACE(values == &InventoryA ? "inventory A" : "inventory B");
        support::TempDir dir;
        std::string from = Copy(dir, pair.from.fixture, "from.dsg");
        std::string to = Copy(dir, pair.to.fixture, "to.dsg");
        Give(from, *values);
        Outcome run = Script({"--copy-player", from, "--cheats", "--position", to});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");

        Open result(to, false);
        EXPECT_FALSE(result.session.save.readOnly) << *result.session.save.readOnly;
        for (const auto& [id, value] : *values) {
            SCOPED_TRACE("field " + std::to_string(static_cast<int>(id)));
            EXPECT_EQ(result.Value(id), value);
        }
        EXPECT_EQ(result.BodyHealth(), values->at(F::Health));
        auto at = ReadBodyPosition(result.session.save, result.session.current);
        ASSERT_TRUE(at);
        BodyPosition want = PositionOf(*values);
        EXPECT_EQ(at->x, want.x);
        EXPECT_EQ(at->y, want.y);
        EXPECT_EQ(at->z, want.z);
        EXPECT_EQ(at->angle, want.angle);
        EXPECT_EQ(Script({"--check", to}).status, 0) << Script({"--check", to}).out;
        // Only the player's record and body are written: the header, the
        // world, the other map objects and any trailer stay TO's own.
        const Layout& layout = *result.session.save.layout;
        const BodyRule& rule = *layout.body;
        std::int64_t record = result.session.save.anchors.recordsStart +
                              std::int64_t{result.session.current.recordSlot} * layout.playerStride;
        auto body = BodyAddress(result.session.save, result.session.current);
        ASSERT_TRUE(body);
        std::int64_t bodyEnd = *body +
                               std::max<int>({rule.x, rule.y, rule.z, rule.angle, rule.health,
                                              rule.momentum + 8, rule.floorz, rule.ceilingz}) +
                               4;
        for (std::int64_t written :
             support::Differences(ReadFile(to), ReadFile(Fixture(pair.to.fixture)))) {
            EXPECT_TRUE((written >= record && written < record + layout.playerStride) ||
                        (written >= *body && written < bodyEnd))
                << "byte " << written << " written, outside the record at " << record
                << " and the body at " << *body;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, CopyBetween, ::testing::ValuesIn(AllPairs()), [](const auto& p) {
    return std::string(p.param.from.name) + "To" + p.param.to.name;
});

// Without --cheats the switches stay TO's; without --position the body
// stays where it is; the lines printed are the fields that changed.
TEST(CopyPlayer, CheatsAndPositionOnlyWhenAsked) {
    support::TempDir dir;
    std::string from = Copy(dir, "chocolate-map01-cheats.dsg", "from.dsg");
    std::string to = Copy(dir, "woof-map01.dsg", "to.dsg");
    Give(from, InventoryA);
    std::optional<BodyPosition> before;
    {
        Open save(to, false);
        before = ReadBodyPosition(save.session.save, save.session.current);
    }
    Outcome run = Script({"--copy-player", from, to});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Health: 100 -> 57\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Bullets Max: 200 -> 400\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Invulnerability Tics: 0 -> 1234\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("No Clipping"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Position"), std::string::npos) << run.out;
    Open result(to, false);
    EXPECT_EQ(result.Value(F::Cheats), 0);
    auto after = ReadBodyPosition(result.session.save, result.session.current);
    ASSERT_TRUE(before && after);
    EXPECT_EQ(after->x, before->x);
    EXPECT_EQ(after->angle, before->angle);
}

// A dead player's body keeps its own negative health beside the record's
// 0: carried where the field is four bytes wide.
TEST(CopyPlayer, BodyHealthApartFromTheRecord) {
    support::TempDir dir;
    std::string to = Copy(dir, "woof-map01.dsg", "to.dsg");
    Outcome run =
        Script({"--copy-player", Fixture("chocolate-coop-dead.dsg"), "--from-player", "2", to});
    ASSERT_EQ(run.status, 0) << run.err;
    Open from(Fixture("chocolate-coop-dead.dsg"), false, 1);
    Open result(to, false);
    ASSERT_TRUE(from.BodyHealth());
    EXPECT_EQ(result.Value(F::Health), from.Value(F::Health));
    EXPECT_LT(*from.BodyHealth(), 0);
    EXPECT_EQ(result.BodyHealth(), from.BodyHealth());
}

// ---- refusals: exit 1, a message, nothing written -------------------------

// A stand-in open that honours the write permission bits even for root.
int OpenHonouringModeBits(const char* path, int flags) {
    struct stat st {};
    if ((flags & O_ACCMODE) != O_RDONLY && ::stat(path, &st) == 0 && (st.st_mode & 0222) == 0) {
        errno = EACCES;
        return -1;
    }
    return ::open(path, flags);
}
const FileOps ModeBitOps{OpenHonouringModeBits, ::fstat, ::pread, nullptr, ::close};

struct Refusal {
    const char* name;
    const char* from;
    const char* to;
    std::vector<std::string> options;
    const char* says;  // a part of the message
    // Made to FROM (or TO) before the run.
    void (*prepare)(const std::string& from, const std::string& to) = nullptr;
};

void MakeReadOnlyFile(const std::string&, const std::string& to) {
    fs::permissions(to, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

// A DSDA-Doom save version the editor does not write.
void MakeLaterDsda(const std::string&, const std::string& to) {
    support::Image image = ReadFile(to);
    support::PutLE(image, 24, 4, 99);
    support::WriteFile(to, image);
    fs::last_write_time(to, LongAgo);
}

// The version text of the first releases, whose records have no fist and
// no super shotgun.
void GiveSuperShotgunIntoClassic(const std::string& from, const std::string& to) {
    Give(from, InventoryB);
    support::Image image = ReadFile(to);
    support::PutBytes(image, 24, {'v', 'e', 'r', 's', 'i', 'o', 'n', ' ', '1', '0', '5'});
    support::WriteFile(to, image);
}

// A maximum no game writes: a port's save with it would be read-only.
void GiveOddMaximum(const std::string& from, const std::string&) {
    Open save(from, true);
    ASSERT_EQ(WriteValue(save.session.save, save.session.current, F::ShellsMax, 75),
              WriteResult::Written);
    ASSERT_TRUE(save.file.Flush());
}

// clang-format off
const Refusal Refusals[] = {
    {"PowerForEverIntoThreeBytes", "woof-map01-cheats.dsg", "doom2-map01.dsg", {},
     "Light Amp Visor: -1 does not fit"},
    {"DeadBodyIntoThreeBytes", "chocolate-coop-dead.dsg", "doom2-map01.dsg",
     {"--from-player", "2"}, "Health (body): -4 does not fit"},
    {"FromHasNoSuchPlayer", "woof-map01.dsg", "doom2-map01.dsg", {"--from-player", "3"},
     "player 3 is not in"},
    {"ToHasNoSuchPlayer", "doom1-e1m1-coop.dsg", "doom2-map01.dsg", {"--player", "2"},
     "player 2 is not in"},
    {"ToReadOnlyFile", "woof-map01-cheats.dsg", "dsda21-map01.dsg", {}, "cannot open",
     MakeReadOnlyFile},
    {"ToReadOnlyFormat", "woof-map01-cheats.dsg", "dsda21-map01.dsg", {},
     "is newer than this program knows", MakeLaterDsda},
    {"FromReadOnlyFormat", "dsda21-map01.dsg", "woof-map01.dsg", {}, "Its player is not copied",
     [](const std::string& from, const std::string&) { MakeLaterDsda("", from); }},
    {"PositionOnAnotherMap", "chocolate-map20.dsg", "woof-map01.dsg", {"--position"},
     "carried only within one map"},
    {"SuperShotgunIntoClassic", "doom2-map01.dsg", "doom2-map01.dsg", {},
     "Super Shotgun: the classic format", GiveSuperShotgunIntoClassic},
    {"DryRunRefusesToo", "woof-map01-cheats.dsg", "crispy-map01.dsg", {"--dry-run"},
     "does not fit"},
};
// clang-format on

class CopyRefused : public ::testing::TestWithParam<Refusal> {};

TEST_P(CopyRefused, WritesNothing) {
    const Refusal& c = GetParam();
    support::TempDir dir;
    std::string from = Copy(dir, c.from, "from.dsg");
    std::string to = Copy(dir, c.to, "to.dsg");
    if (c.prepare != nullptr) c.prepare(from, to);
    fs::last_write_time(to, LongAgo);
    const support::Image original = ReadFile(to);
    std::vector<std::string> arguments = {"--copy-player", from};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back(to);
    Outcome run = Script(arguments, ModeBitOps);
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(support::Differences(ReadFile(to), original), std::vector<std::int64_t>{});
    EXPECT_EQ(fs::last_write_time(to), LongAgo);
}

INSTANTIATE_TEST_SUITE_P(Cases, CopyRefused, ::testing::ValuesIn(Refusals),
                         [](const auto& p) { return std::string(p.param.name); });

// A maximum no game gives (a patch's, or this program's) is carried like
// any value: the save it lands in still reads as its format and takes the
// next edit.
TEST(CopyPlayer, AnOddMaximumCarriedKeepsTheSaveWritable) {
    support::TempDir dir;
    std::string from = Copy(dir, "chocolate-map01-cheats.dsg", "from.dsg");
    std::string to = Copy(dir, "woof-map01.dsg", "to.dsg");
    GiveOddMaximum(from, to);
    Outcome copy = Script({"--copy-player", from, to});
    EXPECT_EQ(copy.status, 0) << copy.err;
    Outcome health = Script({"--set", "health=150", to});
    EXPECT_EQ(health.status, 0) << health.err;
    EXPECT_EQ(support::GetLE(ReadFile(to), 33928, 4), 150u);
}

// What the command line refuses before any file is opened.
TEST(CopyPlayer, CommandLine) {
    for (const std::vector<std::string>& arguments : {
             std::vector<std::string>{"--copy-player", "a.dsg"},
             {"--copy-player", "a.dsg", "b.dsg", "c.dsg"},
             {"--position", "b.dsg"},
             {"--cheats", "--print", "b.dsg"},
             {"--from-player", "2", "--set", "health=1", "b.dsg"},
             {"--copy-player", "a.dsg", "--max", "b.dsg"},
             {"--copy-player", "a.dsg", "--wad", "doom2.wad", "b.dsg"},
             {"--copy-player", "a.dsg", "--from-player", "two", "b.dsg"},
             {"--copy-player", "a.dsg", "--position=1", "b.dsg"},
         }) {
        std::string line;
        for (const std::string& a : arguments) line += a + " ";
        SCOPED_TRACE(line);
        EXPECT_THROW(ParseRequest(arguments), UsageError);
        EXPECT_EQ(Script(arguments).status, 2);
    }
    // Options in any order, as the other modes take them.
    Request request = ParseRequest({"--dry-run", "b.dsg", "--from-player=2", "--copy-player",
                                    "a.dsg", "--cheats", "--player", "1", "--position"});
    EXPECT_EQ(request.mode, Request::Mode::CopyPlayer);
    EXPECT_EQ(request.copyFrom, "a.dsg");
    EXPECT_EQ(request.fileName, "b.dsg");
    EXPECT_EQ(request.fromPlayer, "2");
    EXPECT_EQ(request.player, "1");
    EXPECT_TRUE(request.dryRun && request.cheats && request.position);
}

// ---- --dry-run -----------------------------------------------------------

class CopyDryRun : public ::testing::TestWithParam<Pair> {};

// The dry run prints what the real run prints; its file stays byte for
// byte, and its time, as it was.
TEST_P(CopyDryRun, PrintsTheChangesAndWritesNothing) {
    const Pair& pair = GetParam();
    support::TempDir dir;
    std::string from = Copy(dir, pair.from.fixture, "from.dsg");
    Give(from, InventoryB);
    std::string real = Copy(dir, pair.to.fixture, "real.dsg");
    std::string dry = Copy(dir, pair.to.fixture, "dry.dsg");
    const support::Image original = ReadFile(dry);
    Outcome wrote = Script({"--copy-player", from, "--position", "--cheats", real});
    Outcome shown = Script({"--dry-run", "--copy-player", from, "--position", "--cheats", dry});
    ASSERT_EQ(wrote.status, 0) << wrote.err;
    EXPECT_NE(ReadFile(real), original);
    EXPECT_NE(wrote.out.find("Health: "), std::string::npos) << wrote.out;
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.out, wrote.out);
    EXPECT_EQ(shown.err, wrote.err);
    EXPECT_EQ(support::Differences(ReadFile(dry), original), std::vector<std::int64_t>{});
    EXPECT_EQ(fs::last_write_time(dry), LongAgo);
}

INSTANTIATE_TEST_SUITE_P(Pairs, CopyDryRun,
                         ::testing::Values(Pair{Formats[0], Formats[2]},
                                           Pair{Formats[2], Formats[4]},
                                           Pair{Formats[5], Formats[1]}),
                         [](const auto& p) {
                             return std::string(p.param.from.name) + "To" + p.param.to.name;
                         });

}  // namespace
}  // namespace talviron
