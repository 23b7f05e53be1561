// Field access: reading and writing one field at a time in a real file.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "savegame/fields.hpp"
#include "test_support.hpp"

namespace talviron {
namespace {

using unit::Bytes;
using unit::Image;
using unit::MakeImage;
using unit::MakeSave;
using unit::ReadFile;
using unit::TempDir;

// An absolute file position; the Read/Write functions use only the position.
FieldAddress At(std::int64_t position) {
    static const Field field{FieldId::Health, Scope::Header, 0, 3, FieldKind::Number};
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
    std::filesystem::rename(other, path);
    EXPECT_EQ(ReadFieldByte(file, At(0)).value, 2u);
}

TEST(FieldAccess, ThreeByteValueIgnoresAndKeepsTheFourthByte) {
    TempDir dir;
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
    const Case cases[] = {
        {16777215, {0xFF, 0xFF, 0xFF}}, {65536, {0x00, 0x00, 0x01}}, {255, {0xFF, 0x00, 0x00}},
        {300, {0x2C, 0x01, 0x00}},      {0, {0x00, 0x00, 0x00}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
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
    SaveFile file(MakeSave(dir, "a.dsg", 4, {{0, {0x2C, 0x01, 0x00, 0x07}}}));
    NumberRead read = ReadField24(file, At(0));
    EXPECT_TRUE(read.ok);
    EXPECT_EQ(read.value, 300u);
}

TEST(FieldAccess, ReadFieldFlagIsSetForAnyNonzeroByte) {
    TempDir dir;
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
    EXPECT_EQ(read.text, std::string("E1M1\0", 5));
}

TEST(FieldAccess, DescriptionOfTwentyFourLettersReadsOnIntoTheVersion) {
    TempDir dir;
    std::vector<std::uint8_t> description(24, 'D');
    SaveFile file(MakeSave(dir, "a.dsg", 64, {{0, description}, {24, {'v', '1', '2', 0}}}));
    auto address = Locate(ClassicLayout, FieldId::Description, 0);
    ASSERT_TRUE(address);
    EXPECT_EQ(ReadFieldText(file, *address).text, std::string(24, 'D') + std::string("v12\0", 4));
}

TEST(FieldAccess, TextKeepsAtMost255Characters) {
    struct Case {
        std::size_t letters;  // nonzero bytes before a zero byte
        std::string expected;
    };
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
    const Case cases[] = {
        {FieldId::Skill, 0, 40},    {FieldId::Skill, 3, 40},   {FieldId::Map, 2, 42},
        {FieldId::Health, 0, 82},   {FieldId::Health, 1, 358}, {FieldId::Health, 2, 634},
        {FieldId::Cheats, 3, 1070}, {FieldId::Pistol, 1, 450},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "field " << static_cast<int>(c.id) << " slot " << c.slot);
        auto address = Locate(ClassicLayout, c.id, c.slot);
        ASSERT_TRUE(address);
        EXPECT_EQ(address->position, c.position);
    }
}

TEST(FieldAccess, ReadPastTheEndGivesZeroForMissingBytes) {
    TempDir dir;
    SaveFile file(MakeSave(dir, "a.dsg", 5, {{3, {0x2C, 0x01}}}));
    NumberRead partly = ReadField24(file, At(3));
    EXPECT_TRUE(partly.ok);
    EXPECT_EQ(partly.value, 300u);
    NumberRead beyond = ReadField24(file, At(100));
    EXPECT_TRUE(beyond.ok);
    EXPECT_EQ(beyond.value, 0u);
    EXPECT_EQ(file.TakeFailure(), std::nullopt);
}

// No zero byte is in the file after "AB", so none belongs in the text: the
// text is what the file holds up to its end.
TEST(FieldAccess, TextEndsAtTheEndOfTheFile) {
    struct Case {
        std::int64_t position;
        std::string text;
    };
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
        Image before = MakeImage(8, {{0, {1, 2, 3, 4, 5, 6, 7, 8}}});
        std::string path = dir.File("a.dsg");
        unit::WriteFile(path, before);
        SaveFile file(path);
        EXPECT_EQ(WriteField24(file, At(c.position), 0x112233), c.made);
        std::optional<std::string> failure = file.TakeFailure();
        if (c.made) {
            EXPECT_EQ(failure, std::nullopt);
            continue;
        }
        EXPECT_EQ(ReadFile(path), before);  // neither grown nor changed
        ASSERT_TRUE(failure);
        EXPECT_NE(failure->find(path), std::string::npos) << *failure;
        EXPECT_EQ(file.TakeFailure(), std::nullopt) << "a failure is reported once";
    }
}

TEST(FieldAccess, FailedReadGivesQuestionMarkAndNamesTheFile) {
    TempDir dir;
    unit::OpenedInstead() = MakeSave(dir, "real.dsg", 64, {{0, {'A', 0}}});
    SaveFile file(dir.File("shown.dsg"), unit::UnreadableFileOps());
    TextRead text = ReadFieldText(file, At(0));
    EXPECT_FALSE(text.ok);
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
        EXPECT_EQ(!SaveFile(c.path).CheckOpenable(), c.openable);
    }
}

}  // namespace
}  // namespace talviron
