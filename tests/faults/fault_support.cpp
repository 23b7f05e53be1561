#include "fault_support.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "savegame/layout.hpp"

namespace talviron::faults {

constexpr int ActionKey = -1;

void ScriptedConsole::Then(std::function<void()> action) {
    actions_.push_back(std::move(action));
    PushKey({ActionKey, 0});
}

KeyPress ScriptedConsole::NextKey() {
    for (;;) {
        KeyPress press = MemoryConsole::NextKey();
        if (press.code != ActionKey) return press;
        actions_.at(next_++)();
    }
}

ScratchDir::ScratchDir(const std::filesystem::path& parent) {
    std::string pattern = (parent / "tvf-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed in " + parent.string());
    path_ = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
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

Image ClassicSave() {
    Image image(1254);
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<std::uint8_t>(i * 37 + 11);
    const char description[] = "FAULTS";
    const char version[] = "version 105";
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

void WriteImage(const std::string& path, const Image& image) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()),
              static_cast<std::streamsize>(image.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

Image ReadImage(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return Image(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::size_t> Differences(const Image& a, const Image& b) {
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        if (i >= a.size() || i >= b.size() || a[i] != b[i]) positions.push_back(i);
    }
    return positions;
}

bool FailingOps::reads = false;
bool FailingOps::writes = false;
bool FailingOps::flushes = false;

namespace {

ssize_t FailablePread(int fd, void* buffer, size_t count, off_t offset) {
    if (FailingOps::reads) {
        errno = EIO;
        return -1;
    }
    return ::pread(fd, buffer, count, offset);
}

// The write goes through a shared mapping of the field's pages: making the
// mapping fail is what fails the write.
void* FailableMmap(void* address, size_t length, int protection, int flags, int fd, off_t offset) {
    if (FailingOps::writes && (protection & PROT_WRITE) != 0) {
        errno = EIO;
        return MAP_FAILED;
    }
    return ::mmap(address, length, protection, flags, fd, offset);
}

int FailableFdatasync(int fd) {
    if (FailingOps::flushes) {
        errno = EIO;
        return -1;
    }
    return ::fdatasync(fd);
}

}  // namespace

const FileOps& FailingOps::Ops() {
    static const FileOps ops = [] {
        FileOps o = PosixFileOps();
        o.pread = FailablePread;
        o.mmap = FailableMmap;
        o.fdatasync = FailableFdatasync;
        return o;
    }();
    return ops;
}

bool SetImmutable(const std::string& path, bool on) {
    std::string command =
        std::string("chattr ") + (on ? "+i" : "-i") + " '" + path + "' 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

bool ImmutableSupported(const std::filesystem::path& dir) {
    std::string probe = (dir / "chattr-probe").string();
    WriteImage(probe, Image(1));
    bool works = SetImmutable(probe, true);
    if (works) {
        // Only a file that now refuses to open for writing counts.
        int fd = ::open(probe.c_str(), O_RDWR);
        works = fd < 0;
        if (fd >= 0) ::close(fd);
        SetImmutable(probe, false);
    }
    std::filesystem::remove(probe);
    return works;
}

}  // namespace talviron::faults
