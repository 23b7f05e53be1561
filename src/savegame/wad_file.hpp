#pragma once

// A WAD file of the game's maps, read by the program itself: the 12-byte
// header, the directory of 16-byte entries, and lumps by name. Every count
// and offset is checked against the file's size before it is used, so a
// hostile file gives an error, never a read out of bounds.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "savegame/result.hpp"

namespace talviron {

// Which file on disk a WAD is, as the system tells it: a file replaced or
// rewritten since is another (a new inode, size, modification or change
// time).
struct WadIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modified = 0;  // nanoseconds
    std::int64_t changed = 0;   // nanoseconds
    bool operator==(const WadIdentity&) const = default;
};

// Where a WAD's bytes come from: a file on disk, or memory (tests, fuzzing).
struct WadSource {
    std::string name;  // for messages
    std::int64_t size = 0;
    // Reads out.size() bytes at position; false when they cannot be read.
    std::function<bool(std::int64_t position, std::span<std::uint8_t> out)> read;
    // A file's: its directory may be remembered for the next save of the run.
    std::optional<WadIdentity> identity = std::nullopt;
};

// The reason names the file: "<path>: not a regular file".
Result<WadSource> OpenWadFile(const std::string& path);
WadSource WadInMemory(std::string name, std::span<const std::uint8_t> bytes);

struct WadLump {
    std::string name;  // up to 8 characters, upper case as stored
    std::int64_t offset;
    std::int64_t size;
    std::size_t wad;  // which of the loaded WADs holds it
};

// The IWAD and the PWADs loaded after it: a later WAD's lump of a name
// replaces an earlier one's, as in the game.
class WadSet {
  public:
    // Reads the header and directory; on a file that is not a WAD, or whose
    // directory reaches past its end, fails with the reason and adds nothing.
    // A file's directory read earlier in the run is used again while the
    // file and its header are the same (a run over many saves of one IWAD
    // reads its directory once); a few are remembered, small ones only.
    Result<void> Add(WadSource source);

    std::size_t Count() const { return sources_.size(); }
    bool HasLump(const std::string& name) const;
    // Whether that one of the loaded WADs has a lump of the name.
    bool HasLumpIn(std::size_t wad, const std::string& name) const;
    // The last lump of that name, and the index of its directory entry.
    std::optional<std::size_t> FindLast(const std::string& name) const;
    WadLump Lump(std::size_t index) const;
    std::size_t LumpCount() const { return lumpCount_; }
    // The lump's bytes; null when they cannot be read.
    std::optional<std::vector<std::uint8_t>> Read(const WadLump& lump) const;
    const std::string& NameOf(std::size_t wad) const { return sources_[wad].name; }

  private:
    // One WAD's directory; its lumps' `wad` is set when they are handed out.
    using Directory = std::vector<WadLump>;
    std::vector<WadSource> sources_;
    // Each WAD's directory in load order (shared with what the run remembers).
    std::vector<std::shared_ptr<const Directory>> directories_;
    std::size_t lumpCount_ = 0;
};

// The WADs of these paths, in order, as the game loads them; else the reason
// of the first that fails: "cannot open x.wad: …", "x.wad: not a WAD file …".
Result<WadSet> OpenWads(const std::vector<std::string>& paths);

}  // namespace talviron
