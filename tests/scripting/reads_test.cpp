// What the options without the full screen read, and how they meet other
// programs: a lock held elsewhere, folders that cannot all be listed, files
// that are no saves, output that cannot be written. Reads are counted
// through the FileOps seam.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "control/scripting.hpp"
#include "savegame/thinker_walk.hpp"
#include "screen/memory_console.hpp"
#include "screen/status_screen.hpp"
#include "session/session.hpp"
#include "support/bytes.hpp"
#include "support/temp_dir.hpp"

namespace talviron {
namespace {

namespace fs = std::filesystem;
using support::Image;
using support::ReadFile;
using support::TempDir;
using support::WriteFile;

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

std::string Copy(const TempDir& dir, const std::string& fixture, const std::string& name) {
    std::string path = (dir.Path() / name).string();
    fs::copy_file(Fixture(fixture), path);
    return path;
}

// Another program's lock on the file, for as long as this lives: flock
// locks belong to the open file, so a second open in this process stands
// for another process.
class HeldLock {
  public:
    explicit HeldLock(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY)) {
        EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0);
    }
    ~HeldLock() { ::close(fd_); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

  private:
    int fd_;
};

// The lock calls a run makes, and whether any of them could have waited.
int lockCalls = 0;
int blockingLockCalls = 0;
int CountedLock(int fd, int operation) {
    ++lockCalls;
    if ((operation & LOCK_UN) == 0 && (operation & LOCK_NB) == 0) ++blockingLockCalls;
    return ::flock(fd, operation);
}

TEST(ReadsAndLocks, ReadsAnswerWhileAnotherProgramHoldsTheLock) {
    TempDir dir;
    std::string save = Copy(dir, "doom1-e1m1.dsg", "locked.dsg");
    FileOps ops = PosixFileOps();
    ops.flock = CountedLock;
    HeldLock held(save);
    const std::vector<std::vector<std::string>> reads = {
        {"--print", save},
        {"--json", save},
        {"--print", save, save},
        {"--check", save},
        {"--list", dir.Path().string()},
        {"--dry-run", "--set", "health=150", save},
    };
    for (const auto& arguments : reads) {
        SCOPED_TRACE(arguments.front());
        lockCalls = blockingLockCalls = 0;
        Outcome o = Script(arguments, ops);
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.err, "");
        EXPECT_NE(o.out, "");
        EXPECT_EQ(blockingLockCalls, 0);
        // One try for each command, none repeated while the lock is held.
        EXPECT_LE(lockCalls, static_cast<int>(arguments.size()));
    }
}

TEST(ReadsAndLocks, AWriterSaysTheFileIsLockedAndWritesNothing) {
    TempDir dir;
    std::string save = Copy(dir, "doom1-e1m1.dsg", "locked.dsg");
    Image before = ReadFile(save);
    {
        HeldLock held(save);
        Outcome o = Script({"--set", "health=150", save});
        EXPECT_EQ(o.status, 1);
        EXPECT_NE(o.err.find("locked by another program"), std::string::npos) << o.err;
        EXPECT_EQ(ReadFile(save), before);
    }
    Outcome o = Script({"--set", "health=150", save});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(ReadFile(save), before);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// --list's saves: each file's name and its next line (when, format, map),
// in the order listed.
std::vector<std::pair<std::string, std::string>> Listed(const std::string& out) {
    std::vector<std::pair<std::string, std::string>> saves;
    std::vector<std::string> lines = Lines(out);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].starts_with(" ")) continue;
        saves.push_back({lines[i], i + 1 < lines.size() ? lines[i + 1] : ""});
    }
    return saves;
}

// Text as UTF-32 (little-endian, with and without its byte order mark) and
// UTF-16: a small number at byte 24, a printable byte at 36.
Image Wide(const std::string& text, int width, bool mark) {
    Image image;
    auto put = [&](std::uint32_t c) {
        for (int i = 0; i < width; ++i) image.push_back(static_cast<std::uint8_t>(c >> (8 * i)));
    };
    if (mark) put(0xFEFF);
    for (char c : text) put(static_cast<std::uint8_t>(c));
    return image;
}

// The head of a locale file (LC_NUMERIC's): a magic number, a count, then
// little-endian offsets; byte 24 holds 36 and byte 36 a '.' and a zero.
Image LocaleFile() {
    Image image = {0x14, 0x11, 0x03, 0x20, 0x06, 0,    0,    0, 0x20, 0,    0, 0, 0x22, 0,    0,
                   0,    0x23, 0,    0,    0,    0x24, 0,    0, 0,    0x28, 0, 0, 0,    0x2c, 0,
                   0,    0,    0x2e, 0,    0,    0,    0x2e, 0, 0,    0,    0, 0, 0,    0};
    for (char c : std::string("UTF-8")) image.push_back(static_cast<std::uint8_t>(c));
    image.push_back(0);
    return image;
}

TEST(ListReads, FilesThatAreNoSavesAreNotListed) {
    TempDir dir;
    Copy(dir, "dsda2-map01-cheats.dsg", "dsda.dsg");
    Copy(dir, "doom1-e1m1.dsg", "doom.dsg");
    const std::string text =
        "Some notes about the game: the keys are in the second room, past the lift.\n";
    WriteFile(dir.Path() / "utf32.txt", Wide(text, 4, false));
    WriteFile(dir.Path() / "utf32-mark.txt", Wide(text, 4, true));
    WriteFile(dir.Path() / "utf16.txt", Wide(text, 2, true));
    WriteFile(dir.Path() / "LC_NUMERIC", LocaleFile());
    Outcome o = Script({"--list", dir.Path().string()});
    EXPECT_EQ(o.status, 0) << o.err;
    auto saves = Listed(o.out);
    ASSERT_EQ(saves.size(), 2u) << o.out;
    std::sort(saves.begin(), saves.end());
    EXPECT_EQ(saves[0].first, dir.File("doom.dsg"));
    EXPECT_NE(saves[0].second.find(", DOOM 1.9, "), std::string::npos) << saves[0].second;
    EXPECT_EQ(saves[1].first, dir.File("dsda.dsg"));
    EXPECT_NE(saves[1].second.find(", DSDA-Doom 0.25, "), std::string::npos) << saves[1].second;
}

// Reads of each file: how many bytes, by name.
std::map<std::string, std::int64_t> bytesRead;
std::map<int, std::string> openNames;
int NamedOpen(const char* path, int flags) {
    int fd = ::open(path, flags);
    if (fd >= 0) openNames[fd] = fs::path(path).filename().string();
    return fd;
}
ssize_t CountedPread(int fd, void* buffer, size_t count, off_t offset) {
    ssize_t n = ::pread(fd, buffer, count, offset);
    if (n > 0) bytesRead[openNames[fd]] += n;
    return n;
}

TEST(ListReads, ALargeFileThatIsNoSaveCostsOneHeaderRead) {
    TempDir dir;
    Copy(dir, "doom1-e1m1.dsg", "doom.dsg");
    // Sparse: a disc image of 64 MiB costs no disk.
    {
        int fd = ::open(dir.File("disc.iso").c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, 64 << 20), 0);
        ::close(fd);
    }
    FileOps ops = PosixFileOps();
    ops.open = NamedOpen;
    ops.pread = CountedPread;
    bytesRead.clear();
    Outcome o = Script({"--list", dir.Path().string()}, ops);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(Listed(o.out).size(), 1u) << o.out;
    EXPECT_GT(bytesRead["disc.iso"], 0);
    EXPECT_LE(bytesRead["disc.iso"], 4096);
    // A save: no more than the file, read once.
    EXPECT_LE(bytesRead["doom.dsg"],
              static_cast<std::int64_t>(fs::file_size(dir.File("doom.dsg"))));
}

// --list shows the header and the records: a save whose bytes between its
// first two blocks and its last one cannot be read (the map, the thinkers,
// the bodies) is listed as when it can. DSDA-Doom's save version 5 is not
// among them: which release wrote it is told from the bodies.
std::int64_t unreadableFrom = 0, unreadableTo = 0;
ssize_t MiddleFails(int fd, void* buffer, size_t count, off_t offset) {
    if (offset < unreadableTo && offset + static_cast<off_t>(count) > unreadableFrom) {
        errno = EIO;
        return -1;
    }
    return ::pread(fd, buffer, count, offset);
}

TEST(ListReads, ASaveIsListedFromItsHeaderAndRecordsAlone) {
    for (const char* fixture :
         {"doom1-e1m1-coop.dsg", "crispy71-coop.dsg", "woof-map01.dsg", "woof14-coop.dsg",
          "woof15-coop.dsg", "nugget-coop.dsg", "dsda21-map01.dsg", "dsda029-coop.dsg"}) {
        SCOPED_TRACE(fixture);
        TempDir dir;
        std::string save = Copy(dir, fixture, "save.dsg");
        Outcome plain = Script({"--list", save});
        ASSERT_EQ(plain.status, 0) << plain.err;
        ASSERT_EQ(Listed(plain.out).size(), 1u) << plain.out;
        unreadableFrom = 8192;
        unreadableTo = static_cast<std::int64_t>(fs::file_size(save)) - 4096;
        ASSERT_LT(unreadableFrom, unreadableTo);
        FileOps ops = PosixFileOps();
        ops.pread = MiddleFails;
        Outcome o = Script({"--list", save}, ops);
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.err, "");
        EXPECT_EQ(o.out, plain.out);
    }
}

// A real save with 100 MiB appended (sparse), which the engines load: every
// option reads the save and no more than a few blocks past it, and --check
// walks it to its end marker and warns of the bytes after it.
TEST(LargeFileReads, ASaveWithBytesAppendedIsReadNoFurtherThanItsOwn) {
    TempDir dir;
    std::string big = Copy(dir, "doom1-e1m1.dsg", "big.dsg");
    const auto saveSize = static_cast<std::int64_t>(fs::file_size(big));
    ASSERT_EQ(::truncate(big.c_str(), saveSize + (100 << 20)), 0);
    std::string small = Copy(dir, "doom1-e1m1.dsg", "small.dsg");
    FileOps ops = PosixFileOps();
    ops.open = NamedOpen;
    ops.pread = CountedPread;
    const std::vector<std::vector<std::string>> runs = {{"--check", big},
                                                        {"--json", big},
                                                        {"--print", big, small},
                                                        {"--list", dir.Path().string()}};
    for (const auto& arguments : runs) {
        SCOPED_TRACE(arguments.front());
        bytesRead.clear();
        Outcome o = Script(arguments, ops);
        EXPECT_NE(o.out, "") << o.err;
        EXPECT_GE(bytesRead["big.dsg"], arguments.front() == "--check" ? saveSize : 1);
        EXPECT_LE(bytesRead["big.dsg"], 256 * 1024);
    }
    Outcome check = Script({"--check", big});
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_NE(check.out.find(":46366: warning: 104857600 bytes after the end marker at 46365"),
              std::string::npos)
        << check.out;
    EXPECT_NE(check.out.find("ok (DOOM 1.9)"), std::string::npos) << check.out;
}

// A DOOM 1.9 save's head on a sparse file of 100 MiB, without the map: the
// thinkers are looked for no further than the largest map's reach, read
// through the file's blocks, not held.
TEST(LargeFileReads, WithoutTheMapTheThinkersAreLookedForNoFurtherThanAnyMapReaches) {
    TempDir dir;
    std::string big = dir.File("big.dsg");
    {
        Image head = ReadFile(Fixture("doom1-e1m1.dsg"));
        head.resize(1254);
        WriteFile(big, head);
        ASSERT_EQ(::truncate(big.c_str(), 100 << 20), 0);
    }
    FileOps ops = PosixFileOps();
    ops.open = NamedOpen;
    ops.pread = CountedPread;
    bytesRead.clear();
    Outcome o = Script({"--check", "--wad", dir.File("none.wad"), big}, ops);
    EXPECT_EQ(o.status, 0) << o.out;
    EXPECT_NE(o.out.find("note: thinkers not checked: the map is needed"), std::string::npos)
        << o.out;
    EXPECT_GE(bytesRead["big.dsg"], LargestChainSearch);
    EXPECT_LE(bytesRead["big.dsg"], LargestChainSearch + 256 * 1024);
}

// The full screen's redraws of a real save: the first finds the body by
// reading the thinkers; the next reads the blocks of the header, the
// records and the body's fields only, until another program writes the
// file (its size or times change): then the body is searched for again.
TEST(RedrawReads, TheBodyIsFoundOncePerContentOfTheFile) {
    TempDir dir;
    std::string save = Copy(dir, "doom1-e1m1.dsg", "doomsav0.dsg");
    const auto size = static_cast<std::int64_t>(fs::file_size(save));
    FileOps ops = PosixFileOps();
    ops.open = NamedOpen;
    ops.pread = CountedPread;
    SaveFile file(save, ops, OpenMode::ReadWriteElseReadOnly);
    Session session{.save = Savegame{.file = file}, .fileName = "doomsav0.dsg"};
    MemoryConsole console;
    auto redraw = [&] {
        bytesRead.clear();
        DrawStatusScreen(console, session);
        return bytesRead["doomsav0.dsg"];
    };
    std::int64_t first = redraw();
    EXPECT_GE(first, size - 4096) << "the first redraw reads the thinkers";
    EXPECT_LE(first, size) << "each byte once";
    // The body's position beside the player's values: found.
    EXPECT_NE(console.TextAt(55, 10, 1), "?");
    for (int i = 0; i < 3; ++i) EXPECT_LE(redraw(), 8192);
    // Another program writes a byte (the same one back) and the file's time
    // changes: the next redraw searches again.
    {
        int fd = ::open(save.c_str(), O_WRONLY);
        std::uint8_t byte = ReadFile(save)[100];
        EXPECT_EQ(::pwrite(fd, &byte, 1, 100), 1);
        struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
        EXPECT_EQ(::futimens(fd, times), 0);
        ::close(fd);
    }
    EXPECT_GE(redraw(), size - 4096);
    EXPECT_LE(redraw(), 8192);
}

// Changes HOME and the working folder for one test and puts them back.
class Environment {
  public:
    explicit Environment(const std::string& home) : cwd_(fs::current_path()) {
        if (const char* h = std::getenv("HOME")) home_ = h;
        if (const char* x = std::getenv("XDG_DATA_HOME")) xdg_ = x;
        ::setenv("HOME", home.c_str(), 1);
        ::unsetenv("XDG_DATA_HOME");
        fs::current_path(home);
    }
    ~Environment() {
        fs::current_path(cwd_);
        if (home_) ::setenv("HOME", home_->c_str(), 1);
        if (xdg_) ::setenv("XDG_DATA_HOME", xdg_->c_str(), 1);
    }
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

  private:
    fs::path cwd_;
    std::optional<std::string> home_, xdg_;
};

// A chain of folders below DSDA-Doom's data folder (which --list searches
// all the way down), made and removed through descriptors, since its path
// may be longer than any path the system takes. A save at the top, one at
// each level of `savesAt`.
class DeepTree {
  public:
    DeepTree(const TempDir& home, int depth, const std::string& name, std::vector<int> savesAt)
        : depth_(depth), name_(name) {
        fs::path data = home.Path() / ".dsda-doom" / "dsda_doom_data";
        fs::create_directories(data);
        fs::copy_file(Fixture("dsda2-map01-cheats.dsg"), data / "top.dsg");
        Image save = ReadFile(Fixture("dsda2-map01-cheats.dsg"));
        int fd = ::open(data.c_str(), O_RDONLY | O_DIRECTORY);
        for (int level = 1; level <= depth; ++level) {
            EXPECT_EQ(::mkdirat(fd, name.c_str(), 0755), 0);
            int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
            ::close(fd);
            fd = next;
            if (std::find(savesAt.begin(), savesAt.end(), level) != savesAt.end()) {
                int file = ::openat(fd, "deep.dsg", O_CREAT | O_WRONLY, 0644);
                EXPECT_EQ(::write(file, save.data(), save.size()),
                          static_cast<ssize_t>(save.size()));
                ::close(file);
            }
        }
        ::close(fd);
        top_ = data;
    }
    ~DeepTree() { Remove(::open(top_.c_str(), O_RDONLY | O_DIRECTORY), depth_); }
    DeepTree(const DeepTree&) = delete;
    DeepTree& operator=(const DeepTree&) = delete;

  private:
    void Remove(int fd, int levels) {
        if (levels > 0) {
            Remove(::openat(fd, name_.c_str(), O_RDONLY | O_DIRECTORY), levels - 1);
            ::unlinkat(fd, name_.c_str(), AT_REMOVEDIR);
        }
        ::unlinkat(fd, "deep.dsg", 0);
        ::close(fd);
    }

    int depth_;
    std::string name_;
    fs::path top_;
};

TEST(ListReads, AFolderTooDeepForAPathListsTheRestAndNamesIt) {
    TempDir home;
    // 30 levels of 200 characters: past the longest path (4096), a save at
    // level 5 and one at level 28, which no path reaches.
    const std::string name(200, 'd');
    DeepTree tree(home, 30, name, {5, 28});
    Environment environment(home.Path().string());
    Outcome o = Script({"--list"});
    EXPECT_EQ(o.status, 1);
    auto saves = Listed(o.out);
    ASSERT_EQ(saves.size(), 2u) << o.out << o.err;
    std::sort(saves.begin(), saves.end());
    EXPECT_TRUE(saves[0].first.ends_with("/deep.dsg")) << saves[0].first;
    EXPECT_TRUE(saves[1].first.ends_with("/top.dsg")) << saves[1].first;
    for (const auto& save : saves) {
        EXPECT_NE(save.second.find(", DSDA-Doom 0.25, "), std::string::npos) << save.second;
    }
    // The first folder no path reaches is named, once.
    std::vector<std::string> said = Lines(o.err);
    ASSERT_EQ(said.size(), 1u) << o.err;
    EXPECT_TRUE(said[0].starts_with("talviron: cannot read folder ")) << said[0];
    EXPECT_TRUE(said[0].ends_with(": File name too long")) << said[0];
}

TEST(ListReads, ALowLimitOfOpenFilesStillListsADeepTree) {
    TempDir home;
    DeepTree tree(home, 40, "d", {40});
    Environment environment(home.Path().string());
    // In a child, whose limit of 16 open files is less than the tree's depth.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFds[0]);
        struct rlimit limit {
            16, 16
        };
        ::setrlimit(RLIMIT_NOFILE, &limit);
        std::ostringstream out, err;
        int status = RunScripting({"--list"}, out, err, PosixFileOps());
        std::string said = std::to_string(status) + "\n" + out.str() + err.str();
        (void)!::write(pipeFds[1], said.data(), said.size());
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string said;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) said.append(buffer, n);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(said.starts_with("0\n")) << said;
    auto saves = Listed(said.substr(2));
    ASSERT_EQ(saves.size(), 2u) << said;
    std::sort(saves.begin(), saves.end());
    EXPECT_TRUE(saves[0].first.ends_with("/deep.dsg")) << said;
    EXPECT_TRUE(saves[1].first.ends_with("/top.dsg")) << said;
}

// Output that takes nothing: a pipe whose reader has gone, with SIGPIPE
// ignored.
class ClosedOutput : public std::streambuf {
  protected:
    int_type overflow(int_type) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST(ListReads, OutputThatCannotBeWrittenStopsTheRun) {
    TempDir dir;
    std::vector<std::string> saves;
    for (int i = 0; i < 20; ++i) {
        saves.push_back(Copy(dir, "doom1-e1m1.dsg", "s" + std::to_string(i) + ".dsg"));
    }
    FileOps ops = PosixFileOps();
    ops.open = NamedOpen;
    ops.pread = CountedPread;
    std::vector<std::vector<std::string>> runs = {
        {"--list", dir.Path().string()}, {"--json"}, {"--print"}, {"--check"}};
    for (std::size_t r = 1; r < runs.size(); ++r) {
        runs[r].insert(runs[r].end(), saves.begin(), saves.end());
    }
    for (const auto& arguments : runs) {
        SCOPED_TRACE(arguments.front());
        bytesRead.clear();
        ClosedOutput closed;
        std::ostream out(&closed);
        std::ostringstream err;
        int status = RunScripting(arguments, out, err, ops);
        EXPECT_NE(status, 0);
        // The first file's output fails: no more than two files are read.
        std::size_t read = 0;
        for (const auto& [name, bytes] : bytesRead) read += name.starts_with("s") && bytes > 0;
        EXPECT_LE(read, 2u);
        EXPECT_GE(read, 1u);
    }
}

}  // namespace
}  // namespace talviron
