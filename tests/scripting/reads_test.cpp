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

#include <filesystem>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "control/scripting.hpp"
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

}  // namespace
}  // namespace talviron
