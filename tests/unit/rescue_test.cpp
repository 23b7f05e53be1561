// Rescuing a stuck body: the WAD reader on hostile files, the BSP walk on
// the real Freedoom maps against an independent test, the position answers,
// and the rescue's writes on every real save with a body.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <sstream>
#include <string_view>

#include "control/body_edits.hpp"
#include "control/scripting.hpp"
#include "editing/command_prompt.hpp"
#include "savegame/map_geometry.hpp"
#include "savegame/wad_file.hpp"
#include "screen/memory_console.hpp"
#include "screen/status_screen.hpp"
#include "session/session.hpp"
#include "support/bytes.hpp"
#include "support/temp_dir.hpp"

namespace talviron {
namespace {

using Bytes = std::vector<std::uint8_t>;

void Put32(Bytes& b, std::size_t at, std::int32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
}

// A WAD of count directory entries at dirAt, each lump of size bytes at offset.
Bytes Wad(std::string_view magic, std::int32_t count, std::int32_t dirAt, std::int32_t offset,
          std::int32_t size, std::size_t fileSize) {
    Bytes b(fileSize, 0);
    std::copy(magic.begin(), magic.end(), b.begin());
    Put32(b, 4, count);
    Put32(b, 8, dirAt);
    for (std::int32_t i = 0;
         i < count && dirAt + 16 * (i + 1) <= static_cast<std::int32_t>(fileSize); ++i) {
        Put32(b, static_cast<std::size_t>(dirAt + 16 * i), offset);
        Put32(b, static_cast<std::size_t>(dirAt + 16 * i + 4), size);
        b[static_cast<std::size_t>(dirAt + 16 * i + 8)] = 'A';
    }
    return b;
}

TEST(WadFile, HostileHeadersAreRefusedWithTheirReason) {
    struct Case {
        const char* what;
        Bytes bytes;
        const char* error;  // a part of the message; null: accepted
    };
    const Case cases[] = {
        {"empty", {}, "too short"},
        {"no magic", Wad("JUNK", 0, 12, 0, 0, 12), "no IWAD/PWAD"},
        {"no lumps", Wad("PWAD", 0, 12, 0, 0, 12), nullptr},
        {"one lump", Wad("IWAD", 1, 16, 12, 4, 32), nullptr},
        {"a marker anywhere", Wad("PWAD", 1, 12, 999999, 0, 28), nullptr},
        {"negative count", Wad("PWAD", -1, 12, 0, 0, 28), "directory"},
        {"huge count", Wad("PWAD", 0x7fffffff, 12, 0, 0, 28), "directory"},
        {"directory past the end", Wad("PWAD", 2, 20, 0, 0, 40), "directory"},
        {"directory before the header's end", Wad("PWAD", 1, 4, 0, 0, 28), "directory"},
        {"lump past the end", Wad("PWAD", 1, 12, 20, 16, 28), "outside the file"},
        {"lump at a negative offset", Wad("PWAD", 1, 12, -8, 4, 28), "outside the file"},
        {"negative lump size", Wad("PWAD", 1, 12, 0, -4, 28), "outside the file"},
        {"lump size overflowing", Wad("PWAD", 1, 12, 0x7ffffff0, 0x7fffffff, 28),
         "outside the file"},
    };
    for (const Case& c : cases) {
        WadSet wads;
        Result<void> added = wads.Add(WadInMemory("test.wad", c.bytes));
        if (c.error == nullptr) {
            EXPECT_TRUE(added) << c.what << ": " << added.Reason();
            EXPECT_EQ(wads.Count(), 1u) << c.what;
        } else {
            ASSERT_FALSE(added) << c.what;
            EXPECT_NE(added.Reason().find(c.error), std::string::npos)
                << c.what << ": " << added.Reason();
            EXPECT_EQ(wads.Count(), 0u) << c.what;
        }
    }
}

// A sparse file of 2 GiB holds a directory of 134,217,727 entries: refused
// from its header, before any of the directory is read.
TEST(WadFile, AHugeDirectoryIsRefusedFromTheHeader) {
    constexpr std::int64_t count = 134'217'727;
    std::vector<std::int64_t> reads;
    WadSource source{.name = "huge.wad",
                     .size = 12 + 16 * count,
                     .read = [&](std::int64_t position, std::span<std::uint8_t> out) {
                         reads.push_back(static_cast<std::int64_t>(out.size()));
                         if (position != 0 || out.size() != 12) return false;
                         Bytes header = Wad("PWAD", count, 12, 0, 0, 12);
                         std::copy(header.begin(), header.end(), out.begin());
                         return true;
                     }};
    WadSet wads;
    Result<void> added = wads.Add(std::move(source));
    ASSERT_FALSE(added);
    EXPECT_EQ(added.Reason(),
              "huge.wad: its directory claims 134217727 lumps, more than the 1048576 a "
              "WAD is read with");
    EXPECT_EQ(reads, std::vector<std::int64_t>{12});
    EXPECT_EQ(wads.Count(), 0u);
}

// A FIFO given as a WAD neither blocks the open nor is read.
TEST(WadFile, AFifoIsRefusedWithoutWaiting) {
    support::TempDir dir;
    std::string fifo = dir.File("maps.wad");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Result<WadSource> source = OpenWadFile(fifo);
    ASSERT_FALSE(source);
    EXPECT_EQ(source.Reason(), fifo + ": not a regular file");
}

TEST(WadFile, ALaterWadsLumpWins) {
    WadSet wads;
    ASSERT_TRUE(wads.Add(WadInMemory("a.wad", Wad("IWAD", 1, 16, 12, 4, 32))));
    ASSERT_TRUE(wads.Add(WadInMemory("b.wad", Wad("PWAD", 1, 16, 12, 4, 32))));
    auto found = wads.FindLast("A");
    ASSERT_TRUE(found);
    EXPECT_EQ(wads.NameOf(wads.Lump(*found).wad), "b.wad");
    EXPECT_FALSE(wads.FindLast("B"));
}

// One run reads many saves of the same WAD: its directory is read once
// while the file stays the same, and again as soon as it is another.
TEST(WadFile, AWadChangedBetweenTwoSavesOfARunIsReadAgain) {
    // The same header as the first WAD's, one lump named B instead of A.
    auto named = [](char name, std::size_t size) {
        Bytes wad = Wad("PWAD", 1, 16, 12, 4, size);
        wad[16 + 8] = static_cast<std::uint8_t>(name);
        return wad;
    };
    struct Case {
        const char* what;
        std::function<void(const std::string&)> change;
        bool readAgain;
    };
    const std::vector<Case> cases = {
        {"left as it is", [](const std::string&) {}, false},
        {"replaced by a rename",
         [&](const std::string& path) {
             support::WriteFile(path + ".new", named('B', 32));
             std::filesystem::rename(path + ".new", path);
         },
         true},
        {"rewritten in place, the same size, another modification time",
         [&](const std::string& path) {
             support::WriteFile(path, named('B', 32));
             const timespec times[2] = {{1000000, 0}, {1000000, 0}};
             ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
         },
         true},
        {"rewritten longer",
         [&](const std::string& path) { support::WriteFile(path, named('B', 48)); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        support::TempDir dir;
        const std::string path = dir.File("maps.wad");
        support::WriteFile(path, named('A', 32));
        // Each Add as a save's: the file opened again, its reads counted.
        auto add = [&](WadSet& wads, int& reads) {
            Result<WadSource> source = OpenWadFile(path);
            ASSERT_TRUE(source) << source.Reason();
            source->read = [read = source->read, &reads](std::int64_t at,
                                                         std::span<std::uint8_t> out) {
                ++reads;
                return read(at, out);
            };
            ASSERT_TRUE(wads.Add(std::move(*source)));
        };
        WadSet first;
        int firstReads = 0;
        add(first, firstReads);
        EXPECT_EQ(firstReads, 2);  // the header, the directory
        EXPECT_TRUE(first.FindLast("A"));
        c.change(path);
        WadSet second;
        int secondReads = 0;
        add(second, secondReads);
        EXPECT_EQ(secondReads, c.readAgain ? 2 : 1);
        EXPECT_EQ(second.FindLast("B").has_value(), c.readAgain);
        EXPECT_EQ(second.FindLast("A").has_value(), !c.readAgain);
    }
}

// A PWAD of one map: its marker, then each lump by name and bytes.
Bytes MapWad(const std::vector<std::pair<std::string, Bytes>>& lumps) {
    Bytes b(12, 0);
    std::copy_n("PWAD", 4, b.begin());
    std::vector<std::pair<std::size_t, std::size_t>> places;
    for (const auto& [name, data] : lumps) {
        places.emplace_back(b.size(), data.size());
        b.insert(b.end(), data.begin(), data.end());
    }
    Put32(b, 4, static_cast<std::int32_t>(lumps.size()));
    Put32(b, 8, static_cast<std::int32_t>(b.size()));
    for (std::size_t i = 0; i < lumps.size(); ++i) {
        std::size_t entry = b.size();
        b.resize(entry + 16, 0);
        Put32(b, entry, static_cast<std::int32_t>(places[i].first));
        Put32(b, entry + 4, static_cast<std::int32_t>(places[i].second));
        std::copy(lumps[i].first.begin(), lumps[i].first.end(), b.begin() + entry + 8);
    }
    return b;
}

// The blockmap's blocks (what DSDA-Doom's save holds links for): the
// lump's width times height, or, without a usable lump, the cells of 128
// units over the vertices' bounds, as the game builds its own.
TEST(MapGeometry, TheBlockmapsBlocksAsTheGameSetsItUp) {
    // Vertices (0, 0), (-300, 500), (1000, -10): from -300 to 1000 across,
    // -10 to 500 up, 11 columns and 4 rows of 128 units.
    const Bytes vertexes{0, 0, 0, 0, 0xd4, 0xfe, 0xf4, 0x01, 0xe8, 0x03, 0xf6, 0xff};
    Bytes big(2 * 0x10000, 0);
    big[4] = 7;
    big[6] = 5;
    struct Case {
        const char* what;
        std::optional<Bytes> blockmap;  // the lump after REJECT, if any
        std::int64_t blocks;
    } cases[] = {
        {"the lump's width and height", Bytes{0, 0, 0, 0, 7, 0, 5, 0, 0, 0}, 35},
        {"a lump shorter than its header", Bytes(6, 0), 44},
        {"no lump where the game reads the blockmap", std::nullopt, 44},
        {"a lump of 64Ki values", big, 44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::pair<std::string, Bytes>> lumps{
            {"MAP01", {}},    {"THINGS", {}},         {"LINEDEFS", Bytes(14, 0xff)},
            {"SIDEDEFS", {}}, {"VERTEXES", vertexes}, {"SEGS", {}},
            {"SSECTORS", {}}, {"NODES", {}},          {"SECTORS", Bytes(26, 0)},
            {"REJECT", {}}};
        if (c.blockmap) lumps.emplace_back("BLOCKMAP", *c.blockmap);
        WadSet wads;
        ASSERT_TRUE(wads.Add(WadInMemory("map.wad", MapWad(lumps))));
        Result<MapCounts> counts = CountMap(wads, "MAP01");
        ASSERT_TRUE(counts) << counts.Reason();
        EXPECT_EQ(counts->sectors, 1);
        EXPECT_EQ(counts->lines, 1);
        EXPECT_EQ(counts->blocks, c.blocks);
    }
}

TEST(MapGeometry, BrokenLumpsAreRefused) {
    const Bytes thing(10, 0), line(14, 0), seg(12, 0), subsector(4, 0), sector(26, 0);
    Bytes side(30, 0);
    Bytes badNode(28, 0);
    badNode[24] = 5;  // a child node that is not there
    Bytes noSide = line;
    noSide[10] = noSide[11] = 0xff;
    Bytes farSector = side;
    farSector[28] = 1;
    // Named, as the lumps are spans: a temporary would be gone before use.
    Bytes tornThing(9, 0);
    struct Case {
        const char* what;
        MapLumps lumps;
        const char* error;
    };
    const Case cases[] = {
        {"whole", {thing, line, side, seg, subsector, {}, sector}, nullptr},
        {"a torn thing", {tornThing, line, side, seg, subsector, {}, sector}, "THINGS"},
        {"no subsectors", {thing, line, side, seg, {}, {}, sector}, "no subsectors"},
        {"no segs", {thing, line, side, {}, subsector, {}, sector}, "no seg"},
        {"no sidedef", {thing, noSide, side, seg, subsector, {}, sector}, "sidedef"},
        {"no sector", {thing, line, farSector, seg, subsector, {}, sector}, "sector"},
        {"a looping node", {thing, line, side, seg, subsector, badNode, sector}, "child"},
    };
    for (const Case& c : cases) {
        Result<MapData> load = ParseMap(c.lumps);
        EXPECT_EQ(load.Ok(), c.error == nullptr) << c.what;
        if (c.error != nullptr && !load) {
            EXPECT_NE(load.Reason().find(c.error), std::string::npos)
                << c.what << ": " << load.Reason();
        }
    }
}

TEST(BodyAnswers, MapUnitsAndDegrees) {
    struct Units {
        const char* text;
        std::optional<std::int32_t> fixed;
    };
    for (const Units& u :
         std::initializer_list<Units>{{"-192", -192 * 65536},
                                      {"40.5", 40 * 65536 + 32768},
                                      {"+1", 65536},
                                      {".25", 16384},
                                      {"32767.99998", 0x7fffffff},
                                      {"-32768", std::numeric_limits<std::int32_t>::min()},
                                      {"32768", std::nullopt},
                                      {"-32768.0001", std::nullopt},
                                      {"1e3", std::nullopt},
                                      {"inf", std::nullopt},
                                      {"1.2.3", std::nullopt},
                                      {"-", std::nullopt},
                                      {"", std::nullopt},
                                      {"12a", std::nullopt}}) {
        EXPECT_EQ(ParseMapUnits(u.text), u.fixed) << u.text;
    }
    struct Degrees {
        const char* text;
        std::optional<std::uint32_t> angle;
    };
    for (const Degrees& d : std::initializer_list<Degrees>{{"0", 0u},
                                                           {"90", 0x40000000u},
                                                           {"180", 0x80000000u},
                                                           {"22.5", 0x10000000u},
                                                           {"360", 0u},
                                                           {"360.01", std::nullopt},
                                                           {"-1", std::nullopt},
                                                           {"north", std::nullopt}}) {
        EXPECT_EQ(ParseDegrees(d.text), d.angle) << d.text;
    }
}

// Every position printed reads back as the same value: as many decimals as
// that takes, never rounded out of the range an answer may have.
TEST(BodyAnswers, PrintedPositionsReadBackExactly) {
    const std::pair<std::int32_t, const char*> shown[] = {
        {0x7fffffff, "32767.99998"},
        {std::numeric_limits<std::int32_t>::min(), "-32768"},
        {-192 * 65536, "-192"},
        {40 * 65536 + 32768, "40.5"},
        {1, "0.00002"},
        {-1, "-0.00002"},
    };
    for (const auto& [fixed, text] : shown) {
        EXPECT_EQ(MapUnitsText(fixed), text);
        EXPECT_EQ(ParseMapUnits(text), fixed) << text;
    }
    EXPECT_EQ(ParseMapUnits("32767.99999"), std::nullopt) << "above 32768 less 1/65536";
    for (std::int64_t v = std::numeric_limits<std::int32_t>::min();
         v <= std::numeric_limits<std::int32_t>::max(); v += 65537 * 7 + 13) {
        auto fixed = static_cast<std::int32_t>(v);
        EXPECT_EQ(ParseMapUnits(MapUnitsText(fixed)), fixed) << MapUnitsText(fixed);
    }
    for (std::uint64_t a = 0; a <= 0xffffffffu; a += 0x10001u * 977 + 1) {
        auto angle = static_cast<std::uint32_t>(a);
        EXPECT_EQ(ParseDegrees(DegreesText(angle)), angle) << DegreesText(angle);
    }
    EXPECT_EQ(ParseDegrees(DegreesText(0xffffffffu)), 0xffffffffu) << DegreesText(0xffffffffu);
    EXPECT_EQ(DegreesText(0x40000000u), "90");
}

bool InCi() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string_view(ci) == "true";
}

std::int16_t S16(const Bytes& b, std::size_t at) {
    return static_cast<std::int16_t>(b[at] | b[at + 1] << 8);
}

// Whether a point lies inside a sector's own outline, by another road
// than the BSP: a ray to the east crosses the lines that have the sector on
// one side only an odd number of times. (A sector drawn inside another is
// outside the outer one: the inner outline is crossed too.)
bool InsideOutline(const WadSet& wads, std::size_t marker, std::size_t sector, double px,
                   double py) {
    auto lump = [&](int k) { return *wads.Read(wads.Lump(marker + static_cast<std::size_t>(k))); };
    Bytes lines = lump(2), sides = lump(3), vertexes = lump(4);
    auto sectorOf = [&](std::size_t at) -> long {
        auto sidedef = static_cast<std::uint16_t>(S16(lines, at));
        if (sidedef == 0xffff) return -1;
        return static_cast<std::uint16_t>(S16(sides, std::size_t{sidedef} * 30 + 28));
    };
    int crossings = 0;
    for (std::size_t at = 0; at + 14 <= lines.size(); at += 14) {
        bool front = sectorOf(at + 10) == static_cast<long>(sector);
        bool back = sectorOf(at + 12) == static_cast<long>(sector);
        if (front == back) continue;
        auto v = [&](std::size_t index, int k) {
            return static_cast<double>(S16(vertexes, index * 4 + static_cast<std::size_t>(k)));
        };
        std::size_t a = static_cast<std::uint16_t>(S16(lines, at));
        std::size_t b = static_cast<std::uint16_t>(S16(lines, at + 2));
        double x1 = v(a, 0), y1 = v(a, 2), x2 = v(b, 0), y2 = v(b, 2);
        // A start on the sector's edge is in it: the game's walk decides
        // which side such a point is on, and either is the map's word.
        bool onLine = (x2 - x1) * (py - y1) == (y2 - y1) * (px - x1) && std::min(x1, x2) <= px &&
                      px <= std::max(x1, x2) && std::min(y1, y2) <= py && py <= std::max(y1, y2);
        if (onLine) return true;
        // A quarter unit north, clear of the vertices on the start's row.
        double ry = py + 0.25;
        if ((y1 > ry) == (y2 > ry)) continue;
        if (x1 + (ry - y1) * (x2 - x1) / (y2 - y1) > px) ++crossings;
    }
    return crossings % 2 == 1;
}

TEST(MapGeometry, EveryPlayerStartOfFreedoomLiesInTheSectorTheMapSays) {
    int starts = 0;
    for (const char* path :
         {"/usr/share/games/doom/freedoom2.wad", "/usr/share/games/doom/freedoom1.wad"}) {
        if (!std::filesystem::exists(path)) {
            if (InCi()) FAIL() << path << " is missing in CI (the freedoom package)";
            GTEST_SKIP() << path << " is not installed (the freedoom package)";
        }
        Result<WadSource> source = OpenWadFile(path);
        ASSERT_TRUE(source) << source.Reason();
        WadSet wads;
        ASSERT_TRUE(wads.Add(std::move(*source)));
        for (std::size_t i = 0; i < wads.LumpCount(); ++i) {
            const std::string& name = wads.Lump(i).name;
            bool isMap = (name.size() == 5 && name.starts_with("MAP")) ||
                         (name.size() == 4 && name[0] == 'E' && name[2] == 'M');
            if (!isMap) continue;
            Result<MapData> load = LoadMap(wads, name);
            ASSERT_TRUE(load) << path << " " << name << ": " << load.Reason();
            for (int player = 0; player < 4; ++player) {
                auto start = PlayerStart(*load, player);
                if (!start) continue;
                std::size_t bsp = SectorAt(*load, start->x * 65536, start->y * 65536);
                EXPECT_TRUE(InsideOutline(wads, i, bsp, start->x, start->y))
                    << "sector " << bsp << " of " << path << " " << name << " player " << player + 1
                    << " at " << start->x << "," << start->y;
                ++starts;
            }
        }
    }
    EXPECT_GT(starts, 100);
}

std::string Fixture(const std::string& name) {
    return std::string(TALVIRON_FIXTURES) + "/" + name;
}

struct Outcome {
    int status;
    std::string out, err;
};

Outcome Script(const std::vector<std::string>& arguments) {
    std::ostringstream out, err;
    int status = RunScripting(arguments, out, err, PosixFileOps());
    return {status, out.str(), err.str()};
}

// A body moved off and taken back to its start is the fresh save again,
// byte for byte: its x, y, z, angle, momentum, floorz and ceilingz are the
// game's own at the start, in each format's own layout.
TEST(Rescue, MovedAndTakenBackIsTheFreshSaveAgain) {
    const char* wad = "/usr/share/games/doom/freedoom2.wad";
    if (!std::filesystem::exists(wad)) {
        if (InCi()) FAIL() << wad << " is missing in CI";
        GTEST_SKIP() << wad << " is not installed";
    }
    support::TempDir dir;
    for (const char* name :
         {"chocolate-map01-cheats.dsg", "chocolate-map20.dsg", "crispy-map01.dsg", "woof-map01.dsg",
          "woof-map01-cheats.dsg", "dsda21-map01.dsg", "dsda21-map01-cheats.dsg"}) {
        std::string copy = dir.File(name);
        std::filesystem::copy_file(Fixture(name), copy);
        Outcome moved = Script(
            {"--set", "x=100.5", "--set", "y=-300", "--set", "z=8", "--set", "angle=45", copy});
        ASSERT_EQ(moved.status, 0) << name << ": " << moved.err;
        EXPECT_NE(moved.out.find("-> x 100.5, y -300, z 8, angle 45\n"), std::string::npos)
            << moved.out;
        EXPECT_NE(support::ReadFile(copy), support::ReadFile(Fixture(name))) << name;
        Outcome back = Script({"--wad", wad, "--set", "position=start", copy});
        ASSERT_EQ(back.status, 0) << name << ": " << back.err;
        EXPECT_EQ(support::ReadFile(copy), support::ReadFile(Fixture(name))) << name;
    }
}

// The largest x there is, written, printed by --json and fed back: the
// same bytes, where a rounded 32768 would be refused.
TEST(Rescue, TheLargestPositionPrintedIsFedBack) {
    support::TempDir dir;
    std::string copy = dir.File("woof.dsg");
    std::filesystem::copy_file(Fixture("woof-map01.dsg"), copy);
    ASSERT_EQ(Script({"--set", "x=32767.99998", "--set", "y=-32768", copy}).status, 0);
    Outcome json = Script({"--json", copy});
    ASSERT_NE(json.out.find("\"x\": 32767.99998,"), std::string::npos) << json.out;
    ASSERT_NE(json.out.find("\"y\": -32768,"), std::string::npos) << json.out;
    const auto written = support::ReadFile(copy);
    Outcome again = Script({"--set", "x=32767.99998", copy});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.out.find("x 32767.99998, y -32768"), std::string::npos) << again.out;
    EXPECT_EQ(support::ReadFile(copy), written);
}

// A save made after a floor moved: Freedoom 2 MAP07, whose start is in a
// pit (sector 55, floor -128 in the WAD) that the switch in front raises to
// 0; the save was made after it rose.  The rescue puts the body on the
// floor the save's record of sector 55 holds, not on the WAD's: 0 in the
// real save, 40 when that record is made to say 40.
TEST(Rescue, TheBodyGoesOnTheSavesFloorNotTheWads) {
    const char* wad = "/usr/share/games/doom/freedoom2.wad";
    if (!std::filesystem::exists(wad)) {
        if (InCi()) FAIL() << wad << " is missing in CI";
        GTEST_SKIP() << wad << " is not installed";
    }
    const support::Image lift = support::ReadFile(Fixture("chocolate-map07-lift.dsg"));
    // Vanilla: 50 header bytes, the player record at 52 (280 bytes), then
    // 14-byte sector records, floor and ceiling first, in map units.
    const std::int64_t sector55 = 52 + 280 + 55 * 14;
    ASSERT_EQ(support::GetLE(lift, sector55, 2), 0u);
    ASSERT_EQ(support::GetLE(lift, sector55 + 2, 2), 256u);
    // The body: x 224, y -672 at the start, floorz 44 bytes after x.
    std::int64_t x = -1;
    for (std::int64_t at = 0; at + 8 <= static_cast<std::int64_t>(lift.size()); at += 4) {
        if (support::GetLE(lift, at, 4) == 224u << 16 &&
            support::GetLE(lift, at + 4, 4) == static_cast<std::uint32_t>(-672 * 65536)) {
            x = at;
        }
    }
    ASSERT_GE(x, 0);
    ASSERT_EQ(support::GetLE(lift, x + 8, 4), 0u);   // z
    ASSERT_EQ(support::GetLE(lift, x + 44, 4), 0u);  // floorz
    struct Case {
        int floor;  // the save's floor of sector 55
        const char* moved;
    };
    support::TempDir dir;
    // The map and the WAD it came from are said with it.
    for (Case c : {Case{0,
                        "-> x 224, y -672, z 0, angle 90: the start of MAP07 in "
                        "freedoom2.wad (--wad)\n"},
                   Case{40,
                        "-> x 224, y -672, z 40, angle 90: the start of MAP07 in "
                        "freedoom2.wad (--wad)\n"}}) {
        support::Image image = lift;
        support::PutLE(image, sector55, 2, static_cast<std::uint32_t>(c.floor));
        std::string path = dir.File("lift" + std::to_string(c.floor) + ".dsg");
        support::WriteFile(path, image);
        ASSERT_EQ(Script({"--set", "x=368", "--set", "y=-832", "--set", "z=8", path}).status, 0);
        Outcome back = Script({"--wad", wad, "--set", "position=start", path});
        ASSERT_EQ(back.status, 0) << back.err;
        EXPECT_NE(back.out.find(c.moved), std::string::npos) << back.out;
        support::Image after = support::ReadFile(path);
        EXPECT_EQ(support::GetLE(after, x + 8, 4), static_cast<std::uint32_t>(c.floor * 65536));
        EXPECT_EQ(support::GetLE(after, x + 44, 4), static_cast<std::uint32_t>(c.floor * 65536));
        // Taken back to where the game had it: the real save, byte for byte.
        if (c.floor == 0) {
            EXPECT_EQ(after, lift);
        }
    }
}

TEST(Rescue, RefusalsWriteNothing) {
    support::TempDir dir;
    std::string save = dir.File("woof.dsg");
    std::filesystem::copy_file(Fixture("woof-map01.dsg"), save);
    std::string notWad = dir.File("not.wad");
    support::WriteFile(notWad, support::Image(100, 7));
    // WADs of one lump: a map's marker without its lumps, and no map at all
    // (the save names freedoom2.wad: its map is MAP01 whatever the WAD).
    std::string markerOnly = dir.File("marker.wad");
    std::string mapless = dir.File("mapless.wad");
    Bytes wad = Wad("IWAD", 1, 16, 12, 4, 32);
    std::copy_n("MAP01", 5, wad.begin() + 24);
    support::WriteFile(markerOnly, wad);
    std::copy_n("PLAYPAL", 7, wad.begin() + 24);
    support::WriteFile(mapless, wad);
    struct Case {
        std::vector<std::string> arguments;
        const char* error;
    };
    const Case cases[] = {
        {{"--set", "health=50", "--set", "x=32768", save}, "map units"},
        {{"--set", "x=32767.99999", save}, "-32768 to 32767.99998"},
        {{"--set", "angle=400", save}, "degrees"},
        {{"--set", "position=here", save}, "start"},
        {{"--wad", notWad, "--set", "health=50", "--set", "position=start", save}, "not a WAD"},
        {{"--wad", dir.File("missing.wad"), "--set", "position=start", save}, "cannot open"},
        // A WAD that is none is refused even where no edit needs the map.
        {{"--wad", notWad, "--set", "health=50", save}, "not a WAD"},
        {{"--wad", dir.File("missing.wad"), "--max", save}, "cannot open"},
        {{"--wad", markerOnly, "--set", "position=start", save}, "MAP01 in"},
        {{"--wad", mapless, "--set", "position=start", save}, "mapless.wad has no MAP01"},
    };
    for (const Case& c : cases) {
        Outcome run = Script(c.arguments);
        EXPECT_EQ(run.status, 1) << c.error;
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(support::ReadFile(save), support::ReadFile(Fixture("woof-map01.dsg"))) << c.error;
    }
}

}  // namespace
}  // namespace talviron

namespace talviron {
namespace {

// The position beside the player's rows, right of everything else there.
TEST(StatusScreen, ShowsWhereTheBodyStands) {
    struct Case {
        const char* fixture;
        const char* rows[4];
    };
    const Case cases[] = {
        {"chocolate-map20.dsg", {"X: 64", "Y: -416", "Z: -16", "Angle: 90"}},
        {"crispy-map01-cheats.dsg", {"X: -192.00275", "Y: -160.59074", "Z: 0", "Angle: 0"}},
        {"dsda2-map01-cheats.dsg", {"X: -192", "Y: -160", "Z: 0", "Angle: 358.2421875"}},
    };
    for (const Case& c : cases) {
        SaveFile file(Fixture(c.fixture), PosixFileOps(), OpenMode::ReadOnly);
        Session session{.save = Savegame{.file = file}, .fileName = c.fixture};
        StartSession(session);
        MemoryConsole console;
        DrawStatusScreen(console, session);
        for (int i = 0; i < 4; ++i) {
            std::string row = console.RowText(10 + i);
            std::string label = c.rows[i];
            // Every colon at column 53, the values from 55, as the header's.
            std::size_t colon = label.find(':');
            row.erase(row.find_last_not_of(' ') + 1);
            EXPECT_EQ(row.substr(53 - colon), label) << c.fixture << " row " << 10 + i;
            // Nothing else moved: the player's rows end before column 44.
            EXPECT_EQ(row.substr(40, 53 - colon - 40).find_first_not_of(' '), std::string::npos)
                << c.fixture << " row " << 10 + i;
        }
    }
}

}  // namespace
}  // namespace talviron

namespace talviron {
namespace {

// The fuzz corpus's room: a square split at x = 0 by one node, sector 0 to
// the west (floor 0), sector 1 to the east (floor 24); starts of players 1
// and 2 one in each.
TEST(MapGeometry, TheWalkTakesTheNodesSide) {
    std::string path = std::string(TALVIRON_FIXTURES) +
                       "/../fuzz/corpus/wad/897502421aa30dbe534972ff94a948ff886378d1";
    Result<WadSource> source = OpenWadFile(path);
    ASSERT_TRUE(source) << source.Reason();
    WadSet wads;
    ASSERT_TRUE(wads.Add(std::move(*source)));
    EXPECT_EQ(MapLumpName(wads, 1, 1), "MAP01");
    Result<MapData> load = LoadMap(wads, "MAP01");
    ASSERT_TRUE(load) << load.Reason();
    struct Point {
        int x, y;
        std::size_t sector;
    };
    for (Point p :
         {Point{-32, 0, 0}, Point{32, 0, 1}, Point{-1, 63, 0}, Point{1, -63, 1}, Point{0, 0, 0}}) {
        EXPECT_EQ(SectorAt(*load, p.x * 65536, p.y * 65536), p.sector) << p.x << "," << p.y;
    }
    auto second = PlayerStart(*load, 1);
    ASSERT_TRUE(second);
    EXPECT_EQ(StartAngle(*second), 0x80000000u);
    EXPECT_EQ(load->floors[1], 24);
    EXPECT_FALSE(PlayerStart(*load, 2));
}

}  // namespace
}  // namespace talviron

namespace talviron {
namespace {

// R at the prompt asks first: N leaves the file alone, Y moves the body to
// its start, found through the WAD list the save names.
TEST(RescuePrompt, AsksThenMovesTheBodyToItsStart) {
    if (!std::filesystem::exists("/usr/share/games/doom/freedoom2.wad")) {
        if (InCi()) FAIL() << "freedoom2.wad is missing in CI";
        GTEST_SKIP() << "freedoom2.wad is not installed";
    }
    support::TempDir dir;
    std::string path = dir.File("woof.dsg");
    std::filesystem::copy_file(Fixture("woof-map01.dsg"), path);
    ASSERT_EQ(Script({"--set", "x=100", "--set", "angle=90", path}).status, 0);
    const support::Image moved = support::ReadFile(path);
    struct Case {
        int answer;
        bool atStart;
    };
    for (Case c : {Case{'n', false}, Case{'Y', true}}) {
        SaveFile file(path);
        Session session{.save = Savegame{.file = file}, .fileName = path};
        StartSession(session);
        MemoryConsole console;
        console.PushKey({'r', 0});
        console.PushKey({c.answer, 0});
        EXPECT_EQ(CommandPrompt(console, session), CommandOutcome::Continue);
        EXPECT_TRUE(file.Flush());
        if (c.atStart) {
            EXPECT_EQ(support::ReadFile(path), support::ReadFile(Fixture("woof-map01.dsg")));
            EXPECT_EQ(session.notice,
                      "Moved to the start of MAP01 in freedoom2.wad (the save names it).");
        } else {
            EXPECT_EQ(support::ReadFile(path), moved);
        }
    }
}

}  // namespace
}  // namespace talviron
