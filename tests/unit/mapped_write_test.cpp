// The mapped write where the system works against it: SIGBUS blocked by the
// mask the program was started with, a file system that refuses to map the
// file, and one that cannot find room for the page written.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "savegame/fields.hpp"
#include "test_support.hpp"

namespace talviron {
namespace {

using support::ReadFile;
using support::TempDir;
using unit::Image;
using unit::MakeImage;
using unit::MakeSave;

FieldAddress At(std::int64_t position) {
    static const Field field{FieldId::Health, Scope::Header, 0, 0, FieldKind::Number};
    return FieldAddress{&field, position};
}

const std::int64_t Page = ::sysconf(_SC_PAGESIZE);

// The file cut to 60 bytes once it is mapped, as by another program.
void* MapThenCut(void* address, size_t length, int protection, int flags, int fd, off_t offset) {
    void* mapped = ::mmap(address, length, protection, flags, fd, offset);
    if (::ftruncate(fd, 60) != 0) std::abort();
    return mapped;
}

// Started with SIGBUS blocked, a store into a page the cut removed still
// comes back as a failed write: the program goes on and says why.
TEST(MappedWriteDeathTest, SigbusBlockedAtStartStillFailsOnlyTheWrite) {
    TempDir dir;
    std::string path = MakeSave(dir, "a.dsg", static_cast<std::size_t>(2 * Page));
    FileOps ops = PosixFileOps();
    ops.mmap = MapThenCut;
    EXPECT_EXIT(
        {
            sigset_t bus;
            sigemptyset(&bus);
            sigaddset(&bus, SIGBUS);
            sigprocmask(SIG_BLOCK, &bus, nullptr);
            SaveFile file(path, ops);
            bool written = WriteField24(file, At(Page + 82), 0x112233);
            std::fprintf(stderr, "%s\n", file.TakeFailure().value_or("no failure").c_str());
            sigset_t now;
            sigprocmask(SIG_BLOCK, nullptr, &now);
            std::exit(!written && sigismember(&now, SIGBUS) == 1 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "the file ends at byte 60: value at byte [0-9]+ not written");
}

// Mapping refused (a FUSE file system mounted with direct_io says ENODEV):
// the checked positional write does it, never past the size found under
// the lock.
int cutBeforeRefusal = -1;
bool refused = false;
void* RefuseMapping(void*, size_t, int, int, int fd, off_t) {
    if (cutBeforeRefusal >= 0 && ::ftruncate(fd, cutBeforeRefusal) != 0) std::abort();
    refused = true;
    errno = ENODEV;
    return MAP_FAILED;
}

// After the refusal, the file cut just after its size is checked, as by a
// program that ignores the lock.
int cutAfterCheck = -1;
int FstatThenCut(int fd, struct stat* st) {
    int result = ::fstat(fd, st);
    if (refused && cutAfterCheck >= 0) {
        if (::ftruncate(fd, cutAfterCheck) != 0) std::abort();
        cutAfterCheck = -1;
    }
    return result;
}

TEST(MappedWrite, RefusedMappingIsAPositionalWriteInsideTheFile) {
    TempDir dir;
    FileOps ops = PosixFileOps();
    ops.mmap = RefuseMapping;
    {
        std::string path = MakeSave(dir, "a.dsg", 200);
        SaveFile file(path, ops);
        cutBeforeRefusal = -1;
        ASSERT_TRUE(WriteField24(file, At(82), 0x112233)) << file.TakeFailure().value_or("");
        Image expected = MakeImage(200);
        expected[82] = 0x33;
        expected[83] = 0x22;
        expected[84] = 0x11;
        EXPECT_EQ(ReadFile(path), expected);
    }
    {
        // Cut before the write: the size is checked again, nothing is written.
        std::string path = MakeSave(dir, "b.dsg", 200);
        SaveFile file(path, ops);
        cutBeforeRefusal = 60;
        EXPECT_FALSE(WriteField24(file, At(82), 0x112233));
        cutBeforeRefusal = -1;
        EXPECT_EQ(std::filesystem::file_size(path), 60u);
        std::optional<std::string> failure = file.TakeFailure();
        ASSERT_TRUE(failure);
        EXPECT_NE(failure->find("the file ends at byte 60"), std::string::npos) << *failure;
    }
    {
        // Cut between the check and the write: pwrite puts the end back at
        // the value's end, which the check after the write finds and says.
        std::string path = MakeSave(dir, "c.dsg", 200);
        FileOps cutting = ops;
        cutting.fstat = FstatThenCut;
        SaveFile file(path, cutting);
        refused = false;
        cutAfterCheck = 60;
        EXPECT_FALSE(WriteField24(file, At(82), 0x112233));
        EXPECT_EQ(file.TakeFailure(), path +
                                          ": the file was cut short during the write and now "
                                          "ends at byte 85: value at byte 82 not kept");
        EXPECT_EQ(std::filesystem::file_size(path), 85u);
    }
}

// A fault while the file still holds the bytes' place is no cut: on a full
// copy-on-write file system the page written has no room. The reason is
// the file system's, as far as it tells.
void* MapNothing(void* address, size_t length, int protection, int flags, int, off_t) {
    int empty = ::memfd_create("empty", 0);
    void* mapped = ::mmap(address, length, protection, flags, empty, 0);
    ::close(empty);
    return mapped;
}

fsblkcnt_t freeBlocks = 0;
int ReportFreeBlocks(int, struct statvfs* st) {
    *st = {};
    st->f_bavail = freeBlocks;
    return 0;
}

TEST(MappedWrite, FaultOverAFileStillLongEnoughSaysNoSpaceOrInputOutputError) {
    struct Case {
        fsblkcnt_t free;
        const char* reason;
    };
    const Case cases[] = {
        {0, "cannot write (No space left on device): value at byte 82 not written"},
        {1000,
         "cannot write (no space left on the device, or an input/output error): value at byte 82 "
         "not written"},
    };
    FileOps ops = PosixFileOps();
    ops.mmap = MapNothing;
    ops.fstatvfs = ReportFreeBlocks;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        TempDir dir;
        std::string path = MakeSave(dir, "a.dsg", 200);
        SaveFile file(path, ops);
        freeBlocks = c.free;
        EXPECT_FALSE(WriteField24(file, At(82), 0x112233));
        EXPECT_EQ(file.TakeFailure(), path + ": " + c.reason);
        EXPECT_EQ(ReadFile(path), MakeImage(200));
    }
}

}  // namespace
}  // namespace talviron
