// The walk's view of the save: the file's bytes through its block reads,
// read once each however the walk goes, never held whole.

#include "savegame/save_bytes.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "savegame/little_endian.hpp"
#include "support/bytes.hpp"
#include "support/temp_dir.hpp"

namespace talviron {
namespace {

using support::Image;
using support::TempDir;

std::int64_t bytesRead = 0;
bool failReads = false;
ssize_t CountedPread(int fd, void* buffer, size_t count, off_t offset) {
    if (failReads) {
        errno = EIO;
        return -1;
    }
    ssize_t n = ::pread(fd, buffer, count, offset);
    if (n > 0) bytesRead += n;
    return n;
}

FileOps Counted() {
    FileOps ops = PosixFileOps();
    ops.pread = CountedPread;
    return ops;
}

// 300 KiB, no two neighbouring blocks alike: more than the view's window
// and the file's block cache.
Image Pattern() {
    Image image(300 * 1024);
    for (std::size_t i = 0; i < image.size(); ++i) {
        image[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
    }
    return image;
}

std::uint8_t Expected8(const Image& image, std::int64_t at) {
    return at >= 0 && at < static_cast<std::int64_t>(image.size())
               ? image[static_cast<std::size_t>(at)]
               : 0;
}

std::uint32_t Expected32(const Image& image, std::int64_t at) {
    std::uint8_t b[4] = {Expected8(image, at), Expected8(image, at + 1), Expected8(image, at + 2),
                         Expected8(image, at + 3)};
    return LittleU32(b);
}

TEST(SaveBytes, ValuesAreTheFilesWhereverTheyFallAndZeroOutsideIt) {
    TempDir dir;
    Image image = Pattern();
    std::string path = dir.File("big.dsg");
    support::WriteFile(path, image);
    const FileOps ops = Counted();
    SaveFile file(path, ops, OpenMode::ReadOnly);
    SaveFile::Command command(file, false);
    SaveBytes bytes(file, static_cast<std::int64_t>(image.size()));
    const auto size = static_cast<std::int64_t>(image.size());
    // Across the 4 KiB blocks and the 64 KiB window, forward, back and at
    // both ends of the file.
    const std::vector<std::int64_t> offsets = {
        0,      1,  4093,     4094,     4095,     65534,     65535,     65536,
        131070, 2,  size - 5, size - 4, size - 3, size - 1,  size,      size + 9,
        -1,     -4, 200001,   65533,    150000,   4096 * 17, 90000 - 1, 12};
    for (std::int64_t at : offsets) {
        SCOPED_TRACE(at);
        EXPECT_EQ(bytes.U8(at), Expected8(image, at));
        EXPECT_EQ(bytes.U32(at), Expected32(image, at));
        EXPECT_EQ(bytes.I32(at), static_cast<std::int32_t>(Expected32(image, at)));
        EXPECT_EQ(bytes.I16(at), static_cast<std::int16_t>(Expected32(image, at) & 0xffff));
    }
    EXPECT_EQ(bytes.Text(size - 3, 8), std::string(image.end() - 3, image.end()));
    EXPECT_FALSE(bytes.Failed());
}

// Forward to the end, then back from it to the start (as a marker is looked
// for from the end): each byte comes from the file once going forward, and
// at most once more coming back (the blocks the file still keeps not again).
TEST(SaveBytes, AWalkEitherWayReadsEachByteOnce) {
    TempDir dir;
    Image image = Pattern();
    std::string path = dir.File("big.dsg");
    support::WriteFile(path, image);
    const FileOps ops = Counted();
    SaveFile file(path, ops, OpenMode::ReadOnly);
    SaveFile::Command command(file, false);
    SaveBytes bytes(file, static_cast<std::int64_t>(image.size()));
    const auto size = static_cast<std::int64_t>(image.size());
    bytesRead = 0;
    bool same = true;
    for (std::int64_t at = 0; at < size; ++at) same = same && bytes.U8(at) == Expected8(image, at);
    EXPECT_TRUE(same);
    EXPECT_EQ(bytesRead, size);
    bytesRead = 0;
    for (std::int64_t at = size; at-- > 0;) same = same && bytes.U8(at) == Expected8(image, at);
    EXPECT_TRUE(same);
    EXPECT_GT(bytesRead, 0);
    EXPECT_LE(bytesRead, size);
}

// A view of fewer bytes than the file ends there; a read that fails, or a
// file shorter than the view, is said.
TEST(SaveBytes, TheViewEndsWhereItIsToldAndSaysWhenTheFileDoesNot) {
    TempDir dir;
    Image image = Pattern();
    std::string path = dir.File("big.dsg");
    support::WriteFile(path, image);
    const FileOps ops = Counted();
    SaveFile file(path, ops, OpenMode::ReadOnly);
    {
        SaveBytes bytes(file, 5000);
        EXPECT_EQ(bytes.Size(), 5000);
        EXPECT_EQ(bytes.U8(4999), image[4999]);
        EXPECT_EQ(bytes.U8(5000), 0);
        EXPECT_EQ(bytes.U32(4998), std::uint32_t{image[4998]} | std::uint32_t{image[4999]} << 8);
        EXPECT_FALSE(bytes.Failed());
    }
    {
        SaveBytes bytes(file, static_cast<std::int64_t>(image.size()) + 10);
        bytes.U8(static_cast<std::int64_t>(image.size()) + 5);
        EXPECT_TRUE(bytes.Failed());
    }
    {
        SaveBytes bytes(file, 5000);
        failReads = true;
        EXPECT_EQ(bytes.U32(100), 0u);
        failReads = false;
        EXPECT_TRUE(bytes.Failed());
        EXPECT_TRUE(file.TakeFailure());
    }
}

}  // namespace
}  // namespace talviron
