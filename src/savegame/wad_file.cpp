#include "savegame/wad_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

#include "savegame/little_endian.hpp"
#include "savegame/system_message.hpp"

namespace talviron {
namespace {

constexpr std::int64_t HeaderSize = 12;
constexpr std::int64_t EntrySize = 16;
// Far more than any WAD a game is played with holds. A directory claiming
// more is refused before any of it is read: the file's size alone does not
// bound it (a sparse file of 2 GiB has room for 134 million entries, which
// would cost gigabytes to hold).
constexpr std::int64_t MostLumps = std::int64_t{1} << 20;

std::string LumpName(std::span<const std::uint8_t> b, std::size_t at) {
    std::string name;
    for (std::size_t i = 0; i < 8 && b[at + i] != 0; ++i) {
        name += static_cast<char>(b[at + i]);
    }
    return name;
}

using Header = std::array<std::uint8_t, HeaderSize>;
using Directory = std::vector<WadLump>;

// The directories read in this run, newest last. A run over a thousand
// saves of one IWAD would otherwise read and parse the same directory a
// thousand times. Bounded: a few WADs, and none larger than a big PWAD's.
constexpr std::size_t MostRememberedWads = 4;
constexpr std::size_t MostRememberedLumps = std::size_t{1} << 15;

struct RememberedWad {
    WadIdentity identity;
    Header header;
    std::shared_ptr<const Directory> lumps;
};

std::vector<RememberedWad>& RememberedWads() {
    static std::vector<RememberedWad> wads;
    return wads;
}

// The same file, unchanged since, with the same header as now read.
std::shared_ptr<const Directory> Remembered(const WadIdentity& identity, const Header& header) {
    for (const RememberedWad& wad : RememberedWads()) {
        if (wad.identity == identity && wad.header == header) return wad.lumps;
    }
    return nullptr;
}

void Remember(const WadIdentity& identity, const Header& header,
              std::shared_ptr<const Directory> lumps) {
    if (lumps->size() > MostRememberedLumps) return;
    std::vector<RememberedWad>& wads = RememberedWads();
    // A file replaced since it was remembered is not asked for again.
    std::erase_if(wads, [&](const RememberedWad& wad) {
        return wad.identity.device == identity.device && wad.identity.inode == identity.inode;
    });
    if (wads.size() >= MostRememberedWads) wads.erase(wads.begin());
    wads.push_back({identity, header, std::move(lumps)});
}

// The descriptor is shared by the source's copies and closed with the last.
struct Fd {
    explicit Fd(int d) : fd(d) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { close(fd); }
    int fd;
};

}  // namespace

Result<WadSource> OpenWadFile(const std::string& path) {
    // As a savegame is opened: a FIFO or a device given as a WAD must not
    // block the open, and is then refused for not being a regular file.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return Failure{path + ": " + SystemMessage(errno)};
    auto held = std::make_shared<Fd>(fd);
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return Failure{path + ": not a regular file"};
    WadIdentity identity{
        .device = static_cast<std::uint64_t>(st.st_dev),
        .inode = static_cast<std::uint64_t>(st.st_ino),
        .size = st.st_size,
        .modified = std::int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec,
        .changed = std::int64_t{st.st_ctim.tv_sec} * 1'000'000'000 + st.st_ctim.tv_nsec};
    return WadSource{.name = path,
                     .size = st.st_size,
                     .read =
                         [held](std::int64_t position, std::span<std::uint8_t> out) {
                             std::size_t done = 0;
                             while (done < out.size()) {
                                 ssize_t got =
                                     pread(held->fd, out.data() + done, out.size() - done,
                                           static_cast<off_t>(position) + static_cast<off_t>(done));
                                 if (got < 0 && errno == EINTR) continue;
                                 if (got <= 0) return false;
                                 done += static_cast<std::size_t>(got);
                             }
                             return true;
                         },
                     .identity = identity};
}

WadSource WadInMemory(std::string name, std::span<const std::uint8_t> bytes) {
    auto copy = std::make_shared<std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
    return WadSource{.name = std::move(name),
                     .size = static_cast<std::int64_t>(copy->size()),
                     .read = [copy](std::int64_t position, std::span<std::uint8_t> out) {
                         if (position < 0 || position + static_cast<std::int64_t>(out.size()) >
                                                 static_cast<std::int64_t>(copy->size())) {
                             return false;
                         }
                         std::memcpy(out.data(), copy->data() + position, out.size());
                         return true;
                     }};
}

Result<void> WadSet::Add(WadSource source) {
    const std::string& name = source.name;
    if (source.size < HeaderSize) return Failure{name + ": not a WAD file (too short)"};
    Header header{};
    if (!source.read(0, header)) return Failure{name + ": cannot be read"};
    std::string magic(reinterpret_cast<const char*>(header.data()), 4);
    if (magic != "IWAD" && magic != "PWAD")
        return Failure{name + ": not a WAD file (no IWAD/PWAD)"};
    std::int64_t count = LittleI32(header, 4);
    std::int64_t at = LittleI32(header, 8);
    if (count < 0 || at < HeaderSize || at > source.size ||
        count > (source.size - at) / EntrySize) {
        return Failure{name + ": not a WAD file (its directory lies outside the file)"};
    }
    if (count > MostLumps) {
        return Failure{name + ": its directory claims " + std::to_string(count) +
                       " lumps, more than the " + std::to_string(MostLumps) +
                       " a WAD is read with"};
    }
    std::shared_ptr<const Directory> known =
        source.identity ? Remembered(*source.identity, header) : nullptr;
    if (!known) {
        std::vector<std::uint8_t> directory(static_cast<std::size_t>(count * EntrySize));
        if (!directory.empty() && !source.read(at, directory))
            return Failure{name + ": cannot be read"};
        auto found = std::make_shared<Directory>();
        found->reserve(static_cast<std::size_t>(count));
        for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
            std::size_t e = i * EntrySize;
            std::int64_t offset = LittleI32(directory, e);
            std::int64_t size = LittleI32(directory, e + 4);
            // A marker lump (size 0) may name any offset; a lump with bytes must lie in the file.
            if (size < 0 || (size > 0 && (offset < 0 || offset > source.size - size))) {
                return Failure{name + ": not a WAD file (lump " + LumpName(directory, e + 8) +
                               " lies outside the file)"};
            }
            found->push_back({LumpName(directory, e + 8), size == 0 ? 0 : offset, size, 0});
        }
        if (source.identity) Remember(*source.identity, header, found);
        known = std::move(found);
    }
    lumpCount_ += known->size();
    directories_.push_back(std::move(known));
    sources_.push_back(std::move(source));
    return {};
}

WadLump WadSet::Lump(std::size_t index) const {
    for (std::size_t wad = 0; wad < directories_.size(); ++wad) {
        const Directory& lumps = *directories_[wad];
        if (index < lumps.size()) {
            WadLump lump = lumps[index];
            lump.wad = wad;
            return lump;
        }
        index -= lumps.size();
    }
    return WadLump{};  // past the end: callers ask below LumpCount()
}

bool WadSet::HasLump(const std::string& name) const {
    return FindLast(name).has_value();
}

bool WadSet::HasLumpIn(std::size_t wad, const std::string& name) const {
    if (wad >= directories_.size()) return false;
    const Directory& lumps = *directories_[wad];
    return std::any_of(lumps.begin(), lumps.end(),
                       [&](const WadLump& lump) { return lump.name == name; });
}

std::optional<std::size_t> WadSet::FindLast(const std::string& name) const {
    std::size_t end = lumpCount_;
    for (std::size_t wad = directories_.size(); wad-- > 0;) {
        const Directory& lumps = *directories_[wad];
        end -= lumps.size();
        for (std::size_t i = lumps.size(); i-- > 0;) {
            if (lumps[i].name == name) return end + i;
        }
    }
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> WadSet::Read(const WadLump& lump) const {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(lump.size));
    if (!bytes.empty() && !sources_[lump.wad].read(lump.offset, bytes)) return std::nullopt;
    return bytes;
}

Result<WadSet> OpenWads(const std::vector<std::string>& paths) {
    WadSet wads;
    for (const std::string& path : paths) {
        Result<WadSource> source = OpenWadFile(path);
        if (!source) return Failure{"cannot open " + source.Reason()};
        if (Result<void> added = wads.Add(std::move(*source)); !added) {
            return Failure{added.Reason()};
        }
    }
    return wads;
}

}  // namespace talviron
