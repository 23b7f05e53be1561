/*
 * Gives the fault tests a console that runs actions between scripted keys, a temporary working
 * directory, a made-up save image and checks of what the machine offers. Actions travel through
 * the same queue as keys, as marker presses, which fixes their order against the typing. The
 * scratch directory becomes the current directory of the whole process, so relative save names
 * resolve inside it while it lives.
 */
#include "fault_support.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string_view>
#include <system_error>

#include "savegame/layout.hpp"

namespace talviron::faults {

constexpr int ActionKey = -1;

// Each action is stored along with one marker key, so the nth marker read belongs to the nth
// action.
void ScriptedConsole::Then(std::function<void()> action) {
    actions_.push_back(std::move(action));
    PushKey({ActionKey, 0});
}

// Runs the actions queued before the next real key, then returns that key: an action sees what the
// program did with the keys before it.
KeyPress ScriptedConsole::NextKey() {
    for (;;) {
        KeyPress press = MemoryConsole::NextKey();
        if (press.code != ActionKey) return press;
        actions_.at(next_++)();
    }
}

ScratchDir::ScratchDir(const std::filesystem::path& parent)
    : dir_(parent), previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir_.Path());
}

// This body runs before the members are destroyed, so the process has left the directory by the
// time dir_ goes. The error_code form keeps a failure from throwing out of a destructor.
ScratchDir::~ScratchDir() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
}

// As in a real save, the slot of each three-byte number and timer has a
// fourth byte of 0, so that an edit covers the three bytes alone.
void ClearFourthBytes(Image& image) {
    for (int record = 0; record < MaxPlayers; ++record) {
        for (const Field& field : ClassicLayout.playerFields) {
            if (field.width != 3 || field.kind == FieldKind::Bits) continue;
            image.at(static_cast<std::size_t>(50 + record * ClassicLayout.playerStride +
                                              field.offset + 3)) = 0;
        }
    }
}

// The filler steps by 37 modulo 256, so neighbouring bytes differ and a stray write tends to show;
// it is the same on each call, so images can be compared. The header and the cleared bytes must
// come after it.
Image ClassicSave() {
    Image image(1254);
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<std::uint8_t>(i * 37 + 11);
    const char description[] = "FAULTS";
    const char version[] = "version 105";
    // std::end takes in the literal's terminating zero, so each text ends there and not in the
    // filler.
    std::copy(std::begin(description), std::end(description), image.begin());
    std::copy(std::begin(version), std::end(version), image.begin() + 24);
    image[40] = 2;  // skill
    image[41] = 1;  // episode
    image[42] = 3;  // map
    std::fill(image.begin() + 43, image.begin() + 47, std::uint8_t{0});
    image[43] = 1;  // one player
    ClearFourthBytes(image);
    return image;
}

bool CommandInstalled(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string_view dirs = path != nullptr ? path : "";
    while (!dirs.empty()) {
        std::size_t colon = dirs.find(':');
        std::filesystem::path dir(dirs.substr(0, colon));
        if (::access((dir / name).c_str(), X_OK) == 0) return true;
        // With "/a:/b" the first pass tries /a and leaves "/b"; the last entry has no colon and
        // empties the view, which ends the loop.
        dirs = colon == std::string_view::npos ? std::string_view{} : dirs.substr(colon + 1);
    }
    return false;
}

bool InCi() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string_view(ci) == "true";
}

bool SetImmutable(const std::string& path, bool on) {
    std::string command =
        std::string("chattr ") + (on ? "+i" : "-i") + " '" + path + "' 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

bool ImmutableSupported(const std::filesystem::path& dir) {
    std::string probe = (dir / "chattr-probe").string();
    support::WriteFile(probe, Image(1));
    bool works = SetImmutable(probe, true);
    if (works) {
        // Only a file that now refuses to open for writing counts.
        int fd = ::open(probe.c_str(), O_RDWR);
        works = fd < 0;
        if (fd >= 0) ::close(fd);
        // An immutable file cannot be deleted, so the flag has to be cleared before the remove
        // below.
        SetImmutable(probe, false);
    }
    std::filesystem::remove(probe);
    return works;
}

}  // namespace talviron::faults
