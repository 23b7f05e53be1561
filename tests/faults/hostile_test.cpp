// Hostile savegames: too short, all 0xFF, descriptions of control bytes and
// escape sequences, no zero byte, and a 2 GiB sparse file. Each is edited
// through every row and M; only whole fields are ever written.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <numeric>
#include <string>
#include <vector>

#include "checks.hpp"
#include "control/program.hpp"
#include "editing/field_menu.hpp"
#include "fault_support.hpp"
#include "savegame/layout.hpp"
#include "screen/status_screen.hpp"

namespace talviron::faults {
namespace {

Image WithText(Image image, std::size_t at, const std::string& text) {
    std::copy(text.begin(), text.end(), image.begin() + static_cast<std::ptrdiff_t>(at));
    return image;
}

struct Hostile {
    const char* name;
    Image image;
};

std::vector<Hostile> HostileSaves() {
    Image everyByte(1254, 0);
    std::iota(everyByte.begin(), everyByte.begin() + 256, std::uint8_t{1});  // 1..255, then 0
    Image noZero(1254);
    for (std::size_t i = 0; i < 1000; ++i) noZero[i] = static_cast<std::uint8_t>('A' + i % 26);
    const std::string escapes = "\x1b[2J\x1b]0;owned\x07\x1bP+q\x1b\\\x1b[31m";
    return {
        {"Empty", {}},
        {"TenBytes", Image(10, 0x41)},
        {"AllFF", Image(1254, 0xFF)},
        {"Doom19AllFF", WithText(Image(2000, 0xFF), 24, std::string("version 109", 12))},
        {"EveryByteInTheDescription", everyByte},
        {"EscapeSequencesInTheDescription", WithText(ClassicSave(), 0, escapes + '\0')},
        {"ThousandBytesWithoutZero", noZero},
    };
}

// The fuzz session's input: length, no fault, the image, then the keys.
std::vector<std::uint8_t> SessionInput(const Image& image, const std::vector<std::uint8_t>& keys) {
    std::vector<std::uint8_t> input{static_cast<std::uint8_t>(image.size() & 0xFF),
                                    static_cast<std::uint8_t>(image.size() >> 8), 0};
    input.insert(input.end(), image.begin(), image.end());
    input.insert(input.end(), keys.begin(), keys.end());
    return input;
}

// C, then on every row of the menu Space, the answer and Enter, then Escape,
// M, P and Q.
std::vector<std::uint8_t> EveryRow(const std::string& answer) {
    std::vector<std::uint8_t> keys{'C'};
    for (std::size_t i = 0; i < MenuStops(ClassicLayout).size() + 1; ++i) {
        keys.push_back(' ');
        keys.insert(keys.end(), answer.begin(), answer.end());
        keys.insert(keys.end(), {'\r', 0, 80});  // Enter, Down
    }
    keys.insert(keys.end(), {27, 'M', 'P', 'Q'});
    return keys;
}

class HostileSave : public ::testing::TestWithParam<Hostile> {};

TEST_P(HostileSave, EveryEditorWritesOnlyWholeFields) {
    for (const char* answer : {"y", "MAX", "7"}) {
        auto problem = fuzz::CheckSession(SessionInput(GetParam().image, EveryRow(answer)));
        EXPECT_FALSE(problem) << "answers " << answer << ": " << problem.value_or("");
    }
}

TEST_P(HostileSave, OpensShowsAndQuitsNormally) {
    ScratchDir dir;
    support::WriteFile("h.dsg", GetParam().image);
    MemoryConsole console;
    console.Type("C 5\n{Esc}MQ");
    ProgramOptions options;
    options.bannerMs = 0;
    EXPECT_EQ(RunProgram({"h.dsg"}, console, options), exit_status::Normal);
    EXPECT_EQ(console.KeysLeft(), 0u);
    EXPECT_EQ(support::ReadFile("h.dsg").size(), GetParam().image.size());
}

INSTANTIATE_TEST_SUITE_P(Hostile, HostileSave, ::testing::ValuesIn(HostileSaves()),
                         [](const auto& param) { return std::string(param.param.name); });

void PrintTo(const Hostile& h, std::ostream* out) {
    *out << h.name;
}

// Escape sequences are shown byte for byte as cells, never interpreted.
TEST(HostileScreen, EscapeSequencesInTheDescriptionAreCells) {
    ScratchDir dir;
    const std::string escapes = "\x1b[2J\x1b]0;owned\x1bP+q\x1b\\";
    support::WriteFile("h.dsg", WithText(ClassicSave(), 0, escapes + '\0'));
    ProgramOptions options;
    options.bannerMs = 0;
    std::string shown;
    // The screen of the session is the last one before Q: catch it there.
    struct Spy : MemoryConsole {
        std::string* row2;
        void SetMode(DisplayMode mode) override {
            if (mode == DisplayMode::Exit && row2->empty()) *row2 = RowText(2);
            MemoryConsole::SetMode(mode);
        }
    } spy;
    spy.row2 = &shown;
    spy.Type("Q");
    EXPECT_EQ(RunProgram({"h.dsg"}, spy, options), exit_status::Normal);
    EXPECT_EQ(shown.substr(55, escapes.size()), escapes.substr(0, 80 - 55));
}

// A 2 GiB sparse file opens and is edited at once: only the blocks of the
// fields written get data, the size stays, and nothing reads the whole file.
class SparseSave : public ::testing::TestWithParam<const char*> {};

TEST_P(SparseSave, OnlyTheFieldsGetBytes) {
    ScratchDir dir;
    constexpr off_t Size = off_t{2} << 30;
    Image header = WithText(ClassicSave(), 24, std::string(GetParam()) + '\0');
    header.resize(1254);
    support::WriteFile("big.dsg", header);
    ASSERT_EQ(::truncate("big.dsg", Size), 0);
    struct stat before {};
    ASSERT_EQ(::stat("big.dsg", &before), 0);

    MemoryConsole console;
    console.Type("C 150\n{Esc}MQ");
    ProgramOptions options;
    options.bannerMs = 0;
    EXPECT_EQ(RunProgram({"big.dsg"}, console, options), exit_status::Normal);

    struct stat after {};
    ASSERT_EQ(::stat("big.dsg", &after), 0);
    EXPECT_EQ(after.st_size, Size);
    EXPECT_LE(after.st_blocks, before.st_blocks + 8) << "more than 4 KiB of new data";
    int fd = ::open("big.dsg", O_RDONLY);
    ASSERT_GE(fd, 0);
    errno = 0;
    EXPECT_EQ(::lseek(fd, 64 * 1024, SEEK_DATA), -1) << "data beyond the first 64 KiB";
    EXPECT_EQ(errno, ENXIO);
    // The record starts at 50 in the classic layout, at 52 in DOOM 1.9's.
    const off_t health = std::string(GetParam()) == "version 109" ? 84 : 82;
    std::uint8_t value[3] = {};
    EXPECT_EQ(::pread(fd, value, 3, health), 3);
    EXPECT_EQ(value[0] + 256 * value[1] + 65536 * value[2], 199);  // M's, after the edit's 150
    ::close(fd);
}

INSTANTIATE_TEST_SUITE_P(Hostile, SparseSave, ::testing::Values("version 105", "version 109"),
                         [](const auto& param) {
                             return "Version" + std::string(param.param).substr(8);
                         });

}  // namespace
}  // namespace talviron::faults
