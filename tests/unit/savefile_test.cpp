// Field access: reading and writing one field at a time in a real file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "savegame/fields.hpp"
#include "support/fault_context.hpp"
#include "test_support.hpp"

namespace talviron {
namespace {

using support::ReadFile;
using support::TempDir;
using unit::Bytes;
using unit::Image;
using unit::MakeImage;
using unit::MakeSave;

// An absolute file position; the Read/Write functions use only the position
// (and, for a text, its field's longest length: none here).
FieldAddress At(std::int64_t position) {
    // The returned address holds a pointer to this Field, so it is static: a local one would be
    // gone once the function returned.
    static const Field field{FieldId::Health, Scope::Header, 0, 0, FieldKind::Number};
    return FieldAddress{&field, position};
}

TEST(FieldAccess, WriteIsSeenByTheNextReadAndByAnotherOpen) {
    TempDir dir;
    std::string path = MakeSave(dir, "a.dsg", 16);
    SaveFile file(path);
    ASSERT_TRUE(WriteField24(file, At(4), 300));
    EXPECT_EQ(ReadField24(file, At(4)).value, 300u);
    // Nothing is cached or buffered: an independent reader sees it at once.
    Image bytes = ReadFile(path);
    // 300 is 0x00012C and the low byte goes first, so 0x2C lands at byte 4 and 0x01 at byte 5.
    EXPECT_EQ(bytes[4], 0x2C);
    EXPECT_EQ(bytes[5], 0x01);
}

TEST(FieldAccess, FileReplacedBetweenAccessesIsNoticed) {
    TempDir dir;
    std::string path = MakeSave(dir, "a.dsg", 8, {{0, {1}}});
    SaveFile file(path);
    ASSERT_EQ(ReadFieldByte(file, At(0)).value, 1u);
    // Another program puts a new file in its place: the next read opens that one.
    std::string other = MakeSave(dir, "b.dsg", 8, {{0, {2}}});
    // The rename puts another inode under the same name while `file` has already read the old one.
    // A descriptor kept from the first read and used without checking the name would still give 1.
    std::filesystem::rename(other, path);
    EXPECT_EQ(ReadFieldByte(file, At(0)).value, 2u);
}

TEST(FieldAccess, ThreeByteValueIgnoresAndKeepsTheFourthByte) {
    TempDir dir;
    // Read as four bytes this would be 0xFF000010; the low three alone give 16. The 0xFF shows
    // whether a read takes the fourth byte in or a write clears it.
    std::string path = MakeSave(dir, "a.dsg", 8, {{0, {0x10, 0x00, 0x00, 0xFF}}});
    SaveFile file(path);
    EXPECT_EQ(ReadField24(file, At(0)).value, 16u);
    ASSERT_TRUE(WriteField24(file, At(0), 20));
    EXPECT_EQ(ReadFile(path), MakeImage(8, {{0, {0x14, 0x00, 0x00, 0xFF}}}));
}

TEST(FieldAccess, WriteField24StoresLittleEndianBytes) {
    struct Case {
        std::uint32_t value;
        std::vector<std::uint8_t> stored;
    };
    // 16777215 is 2^24 - 1, the largest value three bytes hold. 65536 is 0x010000, so its one
    // nonzero byte is stored last; 255 fills just the first.
    const Case cases[] = {
        {16777215, {0xFF, 0xFF, 0xFF}}, {65536, {0x00, 0x00, 0x01}}, {255, {0xFF, 0x00, 0x00}},
        {300, {0x2C, 0x01, 0x00}},      {0, {0x00, 0x00, 0x00}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The file is made afresh for each value. Bytes 1 to 4 start as 0xAA and the write at 1
        // covers 1 to 3, so the zeros of a small value must really be stored, while the 0xAA at 4
        // and the zeros at 0 and 5 must stay.
        std::string path = MakeSave(dir, "a.dsg", 6, {{1, {0xAA, 0xAA, 0xAA, 0xAA}}});
        SaveFile file(path);
        ASSERT_TRUE(WriteField24(file, At(1), c.value));
        Image expected = MakeImage(6, {{1, c.stored}, {4, {0xAA}}});
        EXPECT_EQ(ReadFile(path), expected);
        EXPECT_EQ(ReadField24(file, At(1)).value, c.value);
    }
}

TEST(FieldAccess, ReadField24GivesThreeBytesLittleEndian) {
    TempDir dir;
    // 0x2C + 0x01 * 256 = 300. The 0x07 after the three bytes would add 7 * 2^24 if it were read
    // too.
    SaveFile file(MakeSave(dir, "a.dsg", 4, {{0, {0x2C, 0x01, 0x00, 0x07}}}));
    NumberRead read = ReadField24(file, At(0));
    EXPECT_TRUE(read.ok);
    EXPECT_EQ(read.value, 300u);
}

TEST(FieldAccess, ReadFieldFlagIsSetForAnyNonzeroByte) {
    TempDir dir;
    // The 0x02 tells "nonzero" apart from a comparison with 1 or a test of the lowest bit, both of
    // which would call it unset.
    SaveFile file(MakeSave(dir, "a.dsg", 3, {{0, {0x02, 0x00, 0x01}}}));
    FlagRead two = ReadFieldFlag(file, At(0));
    FlagRead zero = ReadFieldFlag(file, At(1));
    EXPECT_TRUE(two.ok);
    EXPECT_TRUE(two.set);
    EXPECT_FALSE(zero.set);
}

TEST(FieldAccess, TextEndsWithItsZeroByte) {
    TempDir dir;
    SaveFile file(MakeSave(dir, "a.dsg", 40, {{0, {'E', '1', 'M', '1', 0, 'X', 'Y'}}}));
    TextRead read = ReadFieldText(file, At(0));
    EXPECT_TRUE(read.ok);
    // The zero byte is part of the text returned, so the length is 5 and not 4. It is given to the
    // constructor because a plain literal would be cut at its zero.
    EXPECT_EQ(read.text, std::string("E1M1\0", 5));
}

TEST(FieldAccess, DescriptionOfTwentyFourLettersReadsOnIntoTheVersion) {
    TempDir dir;
    // All 24 bytes are letters, so no zero ends the text there. The read goes on from byte 24 and
    // stops at the zero after "v12", which makes 24 + 4 = 28 characters.
    std::vector<std::uint8_t> description(24, 'D');
    SaveFile file(MakeSave(dir, "a.dsg", 64, {{0, description}, {24, {'v', '1', '2', 0}}}));
    auto address = Locate(ClassicLayout, {}, FieldId::Description, 0);
    ASSERT_TRUE(address);
    EXPECT_EQ(ReadFieldText(file, *address).text, std::string(24, 'D') + std::string("v12\0", 4));
}

TEST(FieldAccess, TextKeepsAtMost255Characters) {
    struct Case {
        std::size_t letters;  // nonzero bytes before a zero byte
        std::string expected;
    };
    // The limit counts the zero byte as well. 254 letters and their zero make exactly 255; with
    // 255 letters the limit is reached before the zero, so the text has none; of 300 letters the
    // last 45 are left out.
    const Case cases[] = {
        {254, std::string(254, 'a') + '\0'},
        {255, std::string(255, 'a')},
        {300, std::string(255, 'a')},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letters);
        SaveFile file(
            MakeSave(dir, "a.dsg", 400, {{0, std::vector<std::uint8_t>(c.letters, 'a')}}));
        EXPECT_EQ(ReadFieldText(file, At(0)).text, c.expected);
    }
}

TEST(FieldAccess, HeaderFieldsStayPutAndPlayerFieldsMoveByTheStride) {
    struct Case {
        FieldId id;
        int slot;
        std::int64_t position;
    };
    // Skill stays at 40 for slots 0 and 3. With records starting at 50, Health lies 32 bytes into
    // a record and records are 276 bytes apart: slot 1 is 50 + 32 + 276 = 358, slot 2 is 634.
    // Cheats in slot 3 is 50 + 192 + 3 * 276 = 1070.
    const Case cases[] = {
        {FieldId::Skill, 0, 40},    {FieldId::Skill, 3, 40},   {FieldId::Map, 2, 42},
        {FieldId::Health, 0, 82},   {FieldId::Health, 1, 358}, {FieldId::Health, 2, 634},
        {FieldId::Cheats, 3, 1070}, {FieldId::Pistol, 1, 450},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "field " << static_cast<int>(c.id) << " slot " << c.slot);
        auto address = Locate(ClassicLayout, {.recordsStart = 50}, c.id, c.slot);
        ASSERT_TRUE(address);
        EXPECT_EQ(address->position, c.position);
    }
}

TEST(FieldAccess, ReadPastTheEndGivesZeroForMissingBytes) {
    TempDir dir;
    // The file's last two bytes are 0x2C and 0x01. A three-byte read at 3 lacks its highest byte,
    // which counts as zero, so the value is still 300.
    SaveFile file(MakeSave(dir, "a.dsg", 5, {{3, {0x2C, 0x01}}}));
    NumberRead partly = ReadField24(file, At(3));
    EXPECT_TRUE(partly.ok);
    EXPECT_EQ(partly.value, 300u);
    NumberRead beyond = ReadField24(file, At(100));
    EXPECT_TRUE(beyond.ok);
    EXPECT_EQ(beyond.value, 0u);
    // Reading past the end is an ordinary result and leaves no failure behind, unlike a write
    // there, which is refused and reported.
    EXPECT_EQ(file.TakeFailure(), std::nullopt);
}

// No zero byte is in the file after "AB", so none belongs in the text: the
// text is what the file holds up to its end.
TEST(FieldAccess, TextEndsAtTheEndOfTheFile) {
    struct Case {
        std::int64_t position;
        std::string text;
    };
    // From 0 the text stops at the zero inside the file; from 2 it runs to the end without one.
    // Position 4 is exactly the end and 9 lies beyond it: both give an empty text that still
    // counts as read.
    const Case cases[] = {{0, std::string("x\0", 2)}, {2, "AB"}, {4, ""}, {9, ""}};
    TempDir dir;
    SaveFile file(MakeSave(dir, "a.dsg", 4, {{0, {'x', 0, 'A', 'B'}}}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        TextRead read = ReadFieldText(file, At(c.position));
        EXPECT_TRUE(read.ok);
        EXPECT_EQ(read.text, c.text);
    }
}

TEST(FieldAccess, WriteReachingPastTheEndIsNotMade) {
    struct Case {
        std::int64_t position;
        bool made;
    };
    // The file is 8 bytes: a 3-byte write at 5 ends exactly at the end.
    const Case cases[] = {{5, true}, {6, false}, {7, false}, {8, false}, {1000, false}};
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        // Each byte has its own value, so a partial write would show. At 6 two of the three bytes
        // would fit, yet neither may be written.
        Image before = MakeImage(8, {{0, {1, 2, 3, 4, 5, 6, 7, 8}}});
        std::string path = dir.File("a.dsg");
        support::WriteFile(path, before);
        SaveFile file(path);
        EXPECT_EQ(WriteField24(file, At(c.position), 0x112233), c.made);
        std::optional<std::string> failure = file.TakeFailure();
        if (c.made) {
            EXPECT_EQ(failure, std::nullopt);
            // The checks below are for a refused write; the case that fits at 5 is done once it
            // has left no failure.
            continue;
        }
        EXPECT_EQ(ReadFile(path), before);  // neither grown nor changed
        ASSERT_TRUE(failure);
        EXPECT_NE(failure->find(path), std::string::npos) << *failure;
        // TakeFailure hands the message over and clears it, so a second call finds nothing.
        EXPECT_EQ(file.TakeFailure(), std::nullopt) << "a failure is reported once";
    }
}

TEST(FieldAccess, FailedReadGivesQuestionMarkAndNamesTheFile) {
    TempDir dir;
    support::FaultContext fault;
    // The bytes come from real.dsg while the SaveFile is given the name shown.dsg. The failure has
    // to carry the name it was given, not that of the file opened in its place.
    fault.openInstead = MakeSave(dir, "real.dsg", 64, {{0, {'A', 0}}});
    fault.failReads = true;
    SaveFile file(dir.File("shown.dsg"), support::FaultContext::Ops());
    TextRead text = ReadFieldText(file, At(0));
    EXPECT_FALSE(text.ok);
    // A failed read gives "?" and not an empty text, since an empty text is a good read at the end
    // of the file. For numbers and flags the value is 0 or unset, so there `ok` alone tells a
    // failure from a stored zero.
    EXPECT_EQ(text.text, "?");
    NumberRead number = ReadField24(file, At(0));
    EXPECT_FALSE(number.ok);
    EXPECT_EQ(number.value, 0u);
    FlagRead flag = ReadFieldFlag(file, At(0));
    EXPECT_FALSE(flag.ok);
    EXPECT_FALSE(flag.set);
    std::optional<std::string> failure = file.TakeFailure();
    ASSERT_TRUE(failure);
    EXPECT_NE(failure->find(dir.File("shown.dsg")), std::string::npos) << *failure;
}

TEST(FieldAccess, CheckOpenableRefusesWhatIsNotARegularFile) {
    TempDir dir;
    std::string regular = MakeSave(dir, "a.dsg", 4);
    std::string fifo = dir.File("fifo.dsg");
    // Opening a FIFO for reading normally waits for a writer, and none comes here. A check that
    // opened it that way would hang this test instead of failing it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(dir.File("dir.dsg"));
    struct Case {
        std::string path;
        bool openable;
    };
    const Case cases[] = {
        {regular, true},
        {dir.File("dir.dsg"), false},
        {fifo, false},
        {dir.File("missing.dsg"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(SaveFile(c.path).CheckOpenable().Ok(), c.openable);
    }
}

// Another program puts a symbolic link where the savegame was: the link is
// not followed, so nothing reaches the file it leads to.
TEST(SaveFileIdentity, SymlinkSwappedInIsNotFollowed) {
    TempDir dir;
    std::string save = MakeSave(dir, "save.dsg", 8, {{0, {1}}});
    std::string other = MakeSave(dir, "other.dsg", 8, {{0, {2}}});
    SaveFile file(save);
    // This read ties `file` to the regular file before the swap. What comes next is therefore a
    // change under a name already in use, not a link given at start-up, which would be followed.
    ASSERT_EQ(ReadFieldByte(file, At(0)).value, 1u);
    std::filesystem::remove(save);
    // The target is relative to the link's own folder, so it leads to `other`, a good savegame
    // that a followed link would have written to.
    std::filesystem::create_symlink("other.dsg", save);

    EXPECT_FALSE(WriteFieldByte(file, At(0), 9));
    std::optional<std::string> failure = file.TakeFailure();
    ASSERT_TRUE(failure);
    // rfind with start 0 can match at the very beginning and nowhere else, so this checks that the
    // message starts with the path and a colon.
    EXPECT_EQ(failure->rfind(save + ": ", 0), 0u) << *failure;
    EXPECT_NE(failure->find("symbolic link"), std::string::npos) << *failure;
    // Beginning a command is refused as well, and the write after it must not fall back to opening
    // the name by itself. EndCommand may be called after a begin that failed.
    EXPECT_FALSE(file.BeginCommand(true));
    EXPECT_FALSE(WriteFieldByte(file, At(0), 9));
    file.EndCommand();
    EXPECT_FALSE(ReadFieldByte(file, At(0)).ok) << "nor is it shown as the savegame";
    EXPECT_EQ(ReadFile(other), MakeImage(8, {{0, {2}}}));
}

// A link named on the command line is followed once, at start-up: pointed
// elsewhere later, it does not take the writes with it. The link may be the
// file's own name or a folder on the way to it.
TEST(SaveFileIdentity, SymlinkNamedAtStartUpIsFollowedOnce) {
    for (bool folderLink : {false, true}) {
        SCOPED_TRACE(folderLink ? "a folder's link on the way" : "the file's own name a link");
        TempDir dir;
        std::filesystem::create_directory(dir.File("one"));
        std::filesystem::create_directory(dir.File("two"));
        std::string first = MakeSave(dir, "one/first.dsg", 8);
        std::string second = MakeSave(dir, "two/first.dsg", 8);
        std::string link = folderLink ? dir.File("folder") : dir.File("link.dsg");
        std::string name = folderLink ? link + "/first.dsg" : link;
        std::filesystem::create_symlink(folderLink ? "one" : "one/first.dsg", link);
        // The link is removed right after this, before the first access, so its target has to be
        // settled while the SaveFile is constructed. Resolving it at the first write would lead to
        // the second file.
        SaveFile file(name);
        std::filesystem::remove(link);
        std::filesystem::create_symlink(folderLink ? "two" : "two/first.dsg", link);

        ASSERT_TRUE(WriteFieldByte(file, At(3), 9));
        EXPECT_EQ(ReadFile(first), MakeImage(8, {{3, {9}}}));
        EXPECT_EQ(ReadFile(second), MakeImage(8));
        // The name shown to the user stays the one given, though the file is opened through its
        // resolved target. Pointing the link elsewhere does not count as a replacement, so the
        // generation stays 0.
        EXPECT_EQ(file.Path(), name);
        EXPECT_EQ(file.Generation(), 0u);
    }
}

std::vector<std::string> openedNames;

int RecordOpen(const char* path, int flags) {
    openedNames.emplace_back(path);
    return ::open(path, flags);
}

// A name with no link on the way is opened as it was given; one with a
// link, by its target.
TEST(SaveFileIdentity, NameWithoutLinksIsOpenedAsGiven) {
    TempDir dir;
    std::filesystem::create_directory(dir.File("one"));
    std::string save = MakeSave(dir, "one/a.dsg", 8);
    std::filesystem::create_directory_symlink("one", dir.File("link"));
    // The name expected for the link case has to be free of links itself, including any in the
    // path of the temporary folder, so it is taken from canonical().
    std::string real = std::filesystem::canonical(save).string();
    const struct {
        std::string name, opened;
    } cases[] = {
        {save, save},
        {dir.File("one/./a.dsg"), dir.File("one/./a.dsg")},
        {dir.File("one/../one/a.dsg"), dir.File("one/../one/a.dsg")},
        {dir.File("link/a.dsg"), real},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FileOps ops = PosixFileOps();
        ops.open = RecordOpen;
        openedNames.clear();
        SaveFile file(c.name, ops);
        // The read is here to make sure the file gets opened; its value is 0 because the save is
        // made with no bytes set.
        ASSERT_EQ(ReadFieldByte(file, At(0)).value, 0u);
        ASSERT_FALSE(openedNames.empty());
        // The first open is the one compared, so later opens of the same file do not matter. The
        // check above is an ASSERT because front() on an empty vector is undefined.
        EXPECT_EQ(openedNames.front(), c.opened);
    }
}

// The game saves by writing a new file and renaming it over the old one:
// the next access, or the next command, goes to the new file and says so.
TEST(SaveFileIdentity, FileRenamedOverIsANewGeneration) {
    for (bool inCommand : {false, true}) {
        SCOPED_TRACE(inCommand ? "at the start of a command" : "at the next access");
        TempDir dir;
        std::string path = MakeSave(dir, "a.dsg", 8, {{0, {1}}});
        SaveFile file(path);
        ASSERT_EQ(ReadFieldByte(file, At(0)).value, 1u);
        // The argument makes new.dsg and gives its path, so the complete new file exists before
        // the rename puts it over the old one in a single step.
        std::filesystem::rename(MakeSave(dir, "new.dsg", 8, {{0, {2}}}), path);

        if (inCommand) {
            ASSERT_TRUE(file.BeginCommand(true));
        }
        EXPECT_EQ(ReadFieldByte(file, At(0)).value, 2u);
        EXPECT_EQ(file.Generation(), 1u);
        EXPECT_EQ(file.TakeReplaced(), path + " was replaced by another file: re-read");
        ASSERT_TRUE(WriteFieldByte(file, At(1), 7));
        if (inCommand) file.EndCommand();
        EXPECT_TRUE(file.Flush());
        // The 7 was written after the replacement, so it must stand beside the 2 of the new file.
        // The program's own write is no replacement: the generation stays 1 below.
        EXPECT_EQ(ReadFile(path), MakeImage(8, {{0, {2, 7}}}));
        EXPECT_EQ(file.Generation(), 1u);
        EXPECT_EQ(file.TakeReplaced(), std::nullopt) << "one notice a replacement";
        EXPECT_EQ(file.TakeFailure(), std::nullopt);
    }
}

TEST(SaveFileIdentity, FileRenamedOverDuringACommandIsReportedAtItsEnd) {
    TempDir dir;
    std::string path = MakeSave(dir, "a.dsg", 8);
    SaveFile file(path);
    ASSERT_TRUE(file.BeginCommand(true));
    // This goes into the file the command holds open. After the rename that file has no name, so
    // the 7 is lost with it, and the failure taken below is how the caller learns of it.
    ASSERT_TRUE(WriteFieldByte(file, At(0), 7));
    std::filesystem::rename(MakeSave(dir, "new.dsg", 8, {{0, {2}}}), path);
    // The name is compared with the open file here, at the end: no access follows the rename that
    // could have noticed it earlier.
    file.EndCommand();
    EXPECT_EQ(file.Generation(), 1u);
    std::optional<std::string> failure = file.TakeFailure();
    ASSERT_TRUE(failure);
    EXPECT_NE(failure->find("replaced by another file during the command"), std::string::npos)
        << *failure;
    EXPECT_EQ(ReadFile(path), MakeImage(8, {{0, {2}}}));
}

// Records which file each fdatasync reached.
std::vector<ino_t> flushedInodes;
int RecordFlush(int fd) {
    struct stat st {};
    ::fstat(fd, &st);
    // The inode number names the file itself, whatever path leads to it now, so it can tell the
    // renamed-over file from the new one.
    flushedInodes.push_back(st.st_ino);
    return ::fdatasync(fd);
}

TEST(SaveFileIdentity, FlushReachesTheFileWrittenAfterItIsRenamedOver) {
    for (bool inCommand : {false, true}) {
        SCOPED_TRACE(inCommand ? "a command's write" : "a write outside commands");
        TempDir dir;
        std::string path = MakeSave(dir, "a.dsg", 8);
        struct stat written {};
        // Taken before the rename, while the path still leads to the first file. Both files exist
        // at once before the swap, so their inode numbers differ.
        ASSERT_EQ(::stat(path.c_str(), &written), 0);
        FileOps ops = PosixFileOps();
        ops.fdatasync = RecordFlush;
        flushedInodes.clear();
        SaveFile file(path, ops);
        if (inCommand) {
            ASSERT_TRUE(file.BeginCommand(true));
        }
        ASSERT_TRUE(WriteFieldByte(file, At(0), 7));
        if (inCommand) file.EndCommand();
        std::filesystem::rename(MakeSave(dir, "new.dsg", 8), path);
        EXPECT_TRUE(file.Flush());
        // Exactly one sync, and of the old file. Once renamed over it can be reached through a
        // descriptor still open but not by name, so flushing by path would sync the new file,
        // where nothing was written.
        EXPECT_EQ(flushedInodes, std::vector<ino_t>{written.st_ino});
    }
}

// A stand-in open that honours the write permission bits even for root.
int OpenHonouringModeBits(const char* path, int flags) {
    struct stat st {};
    // O_ACCMODE picks the access mode out of the flags, and 0222 covers the write bits of owner,
    // group and others. One of them is enough to let the open through, whoever runs the test.
    if ((flags & O_ACCMODE) != O_RDONLY && ::stat(path, &st) == 0 && (st.st_mode & 0222) == 0) {
        errno = EACCES;
        return -1;
    }
    return ::open(path, flags);
}

TEST(SaveFileModes, ReadOnlyFilesReadAndRefuseWrites) {
    struct Case {
        OpenMode mode;
        mode_t bits;
        bool openable;
        bool writable;
    };
    // ReadWriteElseReadOnly falls back to reading when write permission is missing and then says
    // it is not writable. ReadWrite has no fallback: with 0444 it cannot be opened, yet Writable()
    // stays true, because it tells the mode and not whether the open succeeded.
    const Case cases[] = {
        {OpenMode::ReadOnly, 0644, true, false},
        {OpenMode::ReadOnly, 0444, true, false},
        {OpenMode::ReadWriteElseReadOnly, 0444, true, false},
        {OpenMode::ReadWriteElseReadOnly, 0644, true, true},
        {OpenMode::ReadWrite, 0644, true, true},
        {OpenMode::ReadWrite, 0444, false, true},
    };
    FileOps ops = PosixFileOps();
    ops.open = OpenHonouringModeBits;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "mode " << static_cast<int>(c.mode) << " bits " << std::oct << c.bits);
        TempDir dir;
        std::string path = MakeSave(dir, "a.dsg", 8, {{0, {5}}});
        ASSERT_EQ(::chmod(path.c_str(), c.bits), 0);
        const Image before = ReadFile(path);
        SaveFile file(path, ops, c.mode);
        EXPECT_EQ(file.CheckOpenable().Ok(), c.openable);
        EXPECT_EQ(file.Writable(), c.writable);
        EXPECT_EQ(ReadFieldByte(file, At(0)).ok, c.openable);
        if (c.openable) {
            EXPECT_EQ(ReadFieldByte(file, At(0)).value, 5u);
        }
        // Taking the failure of the reads above also clears it, so that the one looked at after
        // each write below comes from that write.
        EXPECT_EQ(file.TakeFailure().has_value(), !c.openable);

        const bool made = c.openable && c.writable;
        for (bool inCommand : {false, true}) {
            if (inCommand) {
                // A command meant for writing may begin on a file that is only readable; it is the
                // write inside it that is refused.
                EXPECT_EQ(file.BeginCommand(true), c.openable);
            }
            EXPECT_EQ(WriteFieldByte(file, At(1), 9), made);
            if (inCommand) file.EndCommand();
            std::optional<std::string> failure = file.TakeFailure();
            // A file held read-only gives this exact message inside and outside a command. The
            // 0444 file in ReadWrite mode fails because it cannot be opened, so there it matters
            // only that some failure is given.
            if (!c.writable) {
                EXPECT_EQ(failure, path + " is read-only: value not written");
            } else {
                EXPECT_EQ(failure.has_value(), !made);
            }
        }
        EXPECT_TRUE(file.Flush());
        EXPECT_EQ(ReadFile(path), made ? MakeImage(8, {{0, {5, 9}}}) : before);
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.bits);
    }
}

// Records the open and flock calls of a command.
std::vector<int> lockCalls;
int opens = 0;
int CountOpen(const char* path, int flags) {
    ++opens;
    return ::open(path, flags);
}
int RecordLock(int fd, int operation) {
    lockCalls.push_back(operation);
    return ::flock(fd, operation);
}

TEST(SaveFileCommands, ACommandOpensOnceAndLocksForItsKind) {
    struct Case {
        OpenMode mode;
        bool willWrite;
        int lock;
    };
    // The lock follows what can really be written: a read-only file takes the shared lock even
    // when the command is announced as a writing one, so it does not shut out other readers.
    const Case cases[] = {
        {OpenMode::ReadWrite, true, LOCK_EX},
        {OpenMode::ReadWrite, false, LOCK_SH},
        {OpenMode::ReadOnly, true, LOCK_SH},
    };
    FileOps ops = PosixFileOps();
    ops.open = CountOpen;
    ops.flock = RecordLock;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "mode " << static_cast<int>(c.mode) << " write " << c.willWrite);
        TempDir dir;
        std::string path = MakeSave(dir, "a.dsg", 8);
        SaveFile file(path, ops, c.mode);
        lockCalls.clear();
        {
            // The command ends with this block: its destructor unlocks, and the checks after the
            // block rely on that having happened.
            SaveFile::Command command(file, c.willWrite);
            ASSERT_TRUE(command.Ok());
            EXPECT_TRUE(file.InCommand());
            EXPECT_TRUE(file.Locked());
            // The count runs on over the cases and is never reset, so it is compared with its
            // value just after the command began.
            const int opened = opens;
            std::uint8_t byte[1];
            EXPECT_TRUE(file.Read(0, byte));
            EXPECT_EQ(file.Size(), 8);
            EXPECT_EQ(file.Write(2, std::span<const std::uint8_t>(byte)),
                      c.willWrite && c.mode != OpenMode::ReadOnly);
            EXPECT_TRUE(file.Flush());
            EXPECT_EQ(opens, opened) << "every access used the command's descriptor";
            // Another descriptor of this file cannot take the lock meanwhile.
            int other = ::open(path.c_str(), O_RDONLY);
            // flock locks belong to an open file description, so a second open in the same process
            // conflicts like another program's. An exclusive request clashes with a shared lock
            // too, which covers the reading cases, and LOCK_NB makes it fail at once instead of
            // waiting for this very thread.
            EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
            ::close(other);
        }
        EXPECT_FALSE(file.InCommand());
        // One attempt that does not wait, then one unlock. The test's own flock above is not in
        // the list because it calls the system directly.
        EXPECT_EQ(lockCalls, (std::vector<int>{c.lock | LOCK_NB, LOCK_UN}));
        file.TakeFailure();
    }
}

TEST(SaveFileCommands, WriteInACommandBegunForReadingIsRefused) {
    TempDir dir;
    std::string path = MakeSave(dir, "a.dsg", 8);
    SaveFile file(path);
    ASSERT_TRUE(file.BeginCommand(false));
    EXPECT_FALSE(WriteFieldByte(file, At(0), 9));
    file.EndCommand();
    std::optional<std::string> failure = file.TakeFailure();
    ASSERT_TRUE(failure);
    EXPECT_NE(failure->find("begun for reading"), std::string::npos) << *failure;
    EXPECT_EQ(ReadFile(path), MakeImage(8));
}

// The file cut to 60 bytes between the size check and the write: through
// the mapping the write cannot lengthen it, and a store into a page the cut
// removed (SIGBUS) comes back as a failed write.
int cutTo = -1;
void* MapThenCut(void* address, size_t length, int protection, int flags, int fd, off_t offset) {
    // The mapping is made first and the file cut after it, so the caller gets a good mapping of a
    // file that has just become shorter.
    void* mapped = ::mmap(address, length, protection, flags, fd, offset);
    if (cutTo >= 0 && ::ftruncate(fd, cutTo) != 0) ADD_FAILURE() << "ftruncate failed";
    return mapped;
}

TEST(SaveFileTruncation, FileCutDuringTheWriteIsNotLengthened) {
    const std::int64_t page = ::sysconf(_SC_PAGESIZE);
    struct Case {
        const char* name;
        std::int64_t position;
    };
    // Byte 82 is past the new end at 60 but in the page that holds it, so the store raises no
    // signal and has to be found out by looking at the size again. At page + 82 the whole page is
    // gone and the store raises SIGBUS.
    const Case cases[] = {
        {"in the page the cut keeps", 82},
        {"in a page the cut removes", page + 82},
    };
    FileOps ops = PosixFileOps();
    ops.mmap = MapThenCut;
    struct sigaction before {};
    // With no new action given, sigaction just reports the current one, which is compared with the
    // one in place after the write.
    ASSERT_EQ(sigaction(SIGBUS, nullptr, &before), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // Two pages, so that both positions lie inside the file when its size is checked and the
        // write gets as far as the mapping.
        std::string path = MakeSave(dir, "a.dsg", static_cast<std::size_t>(2 * page));
        SaveFile file(path, ops);
        cutTo = 60;
        EXPECT_FALSE(WriteField24(file, At(c.position), 0x112233));
        cutTo = -1;
        EXPECT_EQ(std::filesystem::file_size(path), 60u);
        std::optional<std::string> failure = file.TakeFailure();
        ASSERT_TRUE(failure);
        EXPECT_NE(failure->find("the file ends at byte 60"), std::string::npos) << *failure;
        struct sigaction after {};
        ASSERT_EQ(sigaction(SIGBUS, nullptr, &after), 0);
        EXPECT_EQ(after.sa_handler, before.sa_handler) << "the SIGBUS handler is put back";
    }
}

// Nothing is allocated with the file's size: a sparse terabyte is edited
// at its end as any file is.
TEST(SaveFileLimits, HugeSparseFileIsWrittenAtItsEnd) {
    TempDir dir;
    std::string path = MakeSave(dir, "a.dsg", 8);
    const std::int64_t size = std::int64_t{1} << 40;
    // Lengthening the file leaves a hole that takes no disk space, but some file systems allow no
    // file this long; the test is then skipped, not failed.
    if (::truncate(path.c_str(), size) != 0) GTEST_SKIP() << "no sparse terabyte here";
    SaveFile file(path);
    EXPECT_EQ(file.Size(), size);
    // size - 3 is the last position where three bytes fit. It also needs more than 32 bits: cut to
    // 32, 2^40 - 3 would become 2^32 - 3, and the write would land far from the end.
    ASSERT_TRUE(WriteField24(file, At(size - 3), 300));
    EXPECT_EQ(ReadField24(file, At(size - 3)).value, 300u);
    EXPECT_EQ(std::filesystem::file_size(path), static_cast<std::uintmax_t>(size));
}

}  // namespace
}  // namespace talviron
