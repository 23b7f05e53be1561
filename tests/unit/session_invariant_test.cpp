// A long scripted session in a 4-player save: the keys change the fields
// they edit and no other byte of the file.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/program.hpp"
#include "savegame/layout.hpp"
#include "screen/memory_console.hpp"
#include "test_support.hpp"

namespace talviron {
namespace {

using unit::Bytes;
using unit::EditKeys;
using unit::Image;

// The keys of a session and, beside them, what they are to do to the file.
class Session {
  public:
    explicit Session(Image original) : expected_(std::move(original)), edited_(expected_.size()) {}

    // offset and bytes are the first player's; the shown player's record is used.
    void Edit(int row, const std::string& answer, std::vector<Bytes> writes) {
        keys_ += EditKeys(row, answer);
        for (Bytes& b : writes) {
            b.at += Shift();
            Expect(b);
        }
    }
    // The cheat editor rebuilds the 3-byte field from the three shown flags.
    void Cheat(int row, std::uint8_t bit, bool on) {
        const auto at = static_cast<std::size_t>(242 + Shift());
        std::uint8_t shown = expected_[at] & 7;
        std::uint8_t bits =
            on ? static_cast<std::uint8_t>(shown | bit) : static_cast<std::uint8_t>(shown & ~bit);
        keys_ += EditKeys(row, on ? "y" : "n");
        Expect({242 + Shift(), {bits, 0, 0}});
    }
    void HeaderEdit(int row, const std::string& answer, Bytes write) {
        keys_ += EditKeys(row, answer);
        Expect(write);
    }
    // Keys that must change nothing.
    void NoEdit(const std::string& keys) { keys_ += keys; }
    void Max() {
        keys_ += "M";
        for (const Bytes& b : unit::MaxWrites(Shift())) Expect(b);
    }
    void NextPlayer() {
        keys_ += "P";
        player_ = (player_ + 1) % MaxPlayers;
    }

    const std::string& Keys() const { return keys_; }
    const Image& Expected() const { return expected_; }
    bool Edited(std::size_t position) const { return edited_[position]; }

  private:
    int Shift() const { return player_ * PlayerStride; }
    void Expect(const Bytes& b) {
        unit::SetBytes(expected_, b);
        for (std::size_t i = 0; i < b.values.size(); ++i)
            edited_[static_cast<std::size_t>(b.at) + i] = true;
    }

    std::string keys_;
    Image expected_;
    std::vector<bool> edited_;
    int player_ = 0;
};

TEST(Session, ManyEditsChangeNothingElse) {
    support::TempDir dir;
    std::string path = dir.File("doomsav0.dsg");
    Image original = unit::PatternImage(unit::SaveSize);
    unit::SetBytes(original, {43, {1, 1, 1, 1}});
    support::WriteFile(path, original);

    const std::vector<std::uint8_t> full = {0xFF, 0xFF, 0xFF}, none = {0, 0, 0};
    Session s(original);
    s.Edit(4, "123", {{82, {123, 0, 0}}});
    s.Edit(8, "n", {{174, {0}}});
    s.Edit(26, "yes", {{130, {1}}});
    // The patterned bullets maximum is above 999: it stays.
    ASSERT_GT(support::Get24(original, 218), 999u);
    s.Edit(17, "999", {{202, {0xE7, 0x03, 0}}});
    s.Edit(32, "y", {{94, full}});
    s.Cheat(40, 2, true);
    s.HeaderEdit(44, "3", {40, {3}});
    s.NextPlayer();
    s.Max();
    s.Edit(5, "5", {{86, {5, 0, 0}}});
    s.Edit(35, "n", {{106, none}});
    s.Cheat(39, 1, false);
    s.Edit(31, "y", {{110, {1}}});
    s.NextPlayer();
    s.Edit(18, "max", {{206, full}, {222, full}});
    s.Cheat(41, 4, true);
    s.Edit(33, "Y", {{114, full}});
    s.Edit(13, "y", {{194, {1}}});
    s.Edit(25, "NO", {{126, {0}}});
    s.Edit(20, "0", {{214, none}});  // a maximum is never lowered
    s.NextPlayer();
    s.Max();
    s.Cheat(40, 2, false);
    s.Edit(36, "n", {{98, none}});
    s.NoEdit(EditKeys(14, "x"));
    s.NoEdit(EditKeys(19, ""));
    s.NoEdit("{Down}{Right}{PgDn}x");
    s.NextPlayer();
    s.Edit(34, "y", {{102, full}});
    s.Edit(5, "$10", {{86, {0x10, 0, 0}}});
    s.NoEdit(EditKeys(44, "-1"));
    s.HeaderEdit(44, "0", {40, {0}});

    MemoryConsole console;
    console.Type(s.Keys() + "q");
    ASSERT_EQ(RunProgram({path}, console, ProgramOptions{.bannerMs = 0}), exit_status::Normal);
    ASSERT_EQ(console.KeysLeft(), 0u);

    Image after = support::ReadFile(path);
    ASSERT_EQ(after.size(), original.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (!s.Edited(i)) {
            EXPECT_EQ(after[i], original[i]) << "byte " << i << " outside every edited field";
        }
    }
    EXPECT_EQ(support::Differences(after, s.Expected()), std::vector<std::int64_t>{})
        << "an edited field holds the wrong value";
}

}  // namespace
}  // namespace talviron
