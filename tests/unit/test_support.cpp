#include "test_support.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "editing/field_menu.hpp"
#include "savegame/layout.hpp"

namespace talviron::unit {

TempDir::TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "talviron-unit-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

Image MakeImage(std::size_t size, const std::vector<Bytes>& set) {
    Image image(size, 0);
    if (size >= ClassicVersion.size() + 24) {
        std::copy(ClassicVersion.begin(), ClassicVersion.end(), image.begin() + 24);
    }
    for (const Bytes& bytes : set) SetBytes(image, bytes);
    return image;
}

void SetBytes(Image& image, const Bytes& bytes) {
    for (std::size_t i = 0; i < bytes.values.size(); ++i) {
        image.at(static_cast<std::size_t>(bytes.at) + i) = bytes.values[i];
    }
}

Image PatternImage(std::size_t size) {
    Image image(size);
    for (std::size_t i = 0; i < size; ++i) image[i] = static_cast<std::uint8_t>(i * 37 + 11);
    SetBytes(image, {0, {'p', 'a', 't', 't', 'e', 'r', 'n', 0}});
    std::copy(ClassicVersion.begin(), ClassicVersion.end(), image.begin() + 24);
    image[24 + ClassicVersion.size()] = 0;
    // As in a real save, the slot of each three-byte number and timer has a
    // fourth byte of 0, so that an edit covers the three bytes alone.
    for (int record = 0; record < MaxPlayers; ++record) {
        for (const Field& field : ClassicLayout.playerFields) {
            if (field.width != 3 || field.kind == FieldKind::Bits) continue;
            std::size_t fourth = static_cast<std::size_t>(50 + record * ClassicLayout.playerStride +
                                                          field.offset + 3);
            if (fourth < image.size()) image[fourth] = 0;
        }
    }
    return image;
}

void WriteFile(const std::string& path, const Image& image) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()),
              static_cast<std::streamsize>(image.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

Image ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return Image(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string MakeSave(const TempDir& dir, const std::string& name, std::size_t size,
                     const std::vector<Bytes>& set) {
    std::string path = dir.File(name);
    WriteFile(path, MakeImage(size, set));
    return path;
}

std::vector<std::int64_t> Differences(const Image& a, const Image& b) {
    std::vector<std::int64_t> positions;
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        if (i >= a.size() || i >= b.size() || a[i] != b[i]) {
            positions.push_back(static_cast<std::int64_t>(i));
        }
    }
    return positions;
}

std::string& OpenedInstead() {
    static std::string path;
    return path;
}

namespace {

int OpenInstead(const char*, int flags) {
    return ::open(OpenedInstead().c_str(), flags);
}

ssize_t FailingPread(int, void*, size_t, off_t) {
    errno = EIO;
    return -1;
}

}  // namespace

const FileOps& UnreadableFileOps() {
    static const FileOps ops = [] {
        FileOps o = PosixFileOps();
        o.open = OpenInstead;
        o.pread = FailingPread;
        return o;
    }();
    return ops;
}

std::vector<Bytes> MaxWrites(int d) {
    std::vector<Bytes> writes = {
        {82 + d, {199, 0, 0}},
        {86 + d, {200, 0, 0}},
        {98 + d, {1, 0, 0}},            // berserk, counted up from 1 by the game
        {102 + d, {0xFF, 0xFF, 0xFF}},  // partial invisibility, as a yes answer gives it
        {110 + d, {1}},                 // computer map
    };
    for (int key = 118; key <= 138; key += 4) writes.push_back({key + d, {1}});
    for (int weapon = 174; weapon <= 198; weapon += 4) writes.push_back({weapon + d, {1}});
    for (int ammo = 202; ammo <= 230; ammo += 4) writes.push_back({ammo + d, {0xFF, 0xFF, 0xFF}});
    return writes;
}

std::string DownsTo(int row) {
    std::vector<int> stops = MenuStops(ClassicLayout);
    auto found = std::find(stops.begin(), stops.end(), row);
    if (found == stops.end())
        throw std::invalid_argument("no menu stop at row " + std::to_string(row));
    std::string keys;
    for (auto i = stops.begin(); i != found; ++i) keys += "{Down}";
    return keys;
}

std::string EditKeys(int row, const std::string& answer) {
    return "C" + DownsTo(row) + " " + answer + "\n{Esc}";
}

}  // namespace talviron::unit
