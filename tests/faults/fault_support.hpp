#pragma once

// Helpers for the fault and hostile-file tests: a console that runs actions
// between scripted keys, savegame images, and file operations that fail on
// demand.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "savegame/save_file.hpp"
#include "screen/memory_console.hpp"

namespace talviron::faults {

using Image = std::vector<std::uint8_t>;

// A MemoryConsole whose script can hold actions: each runs when the program
// asks for the key after it, so it sees the screen as the program left it.
class ScriptedConsole : public MemoryConsole {
  public:
    void Then(std::function<void()> action);

  protected:
    KeyPress NextKey() override;

  private:
    std::vector<std::function<void()>> actions_;
    std::size_t next_ = 0;
};

// A scratch directory, made the working directory so that file names, and so
// the notices naming them, stay short. Both are undone at the end.
class ScratchDir {
  public:
    explicit ScratchDir(
        const std::filesystem::path& parent = std::filesystem::temp_directory_path());
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

// A classic-layout savegame of 1254 bytes (all four records), each byte
// unlike its neighbours so a stray write shows; version "version 105".
Image ClassicSave();
void ClearFourthBytes(Image& image);
void WriteImage(const std::string& path, const Image& image);
Image ReadImage(const std::string& path);

// The positions where two images differ (and where only one has a byte).
std::vector<std::size_t> Differences(const Image& a, const Image& b);

// Posix file operations that fail with EIO while the matching flag is set.
struct FailingOps {
    static bool reads;
    static bool writes;
    static bool flushes;
    static const FileOps& Ops();
};

// True when `chattr +i` works on a file in dir (not on tmpfs or overlay).
bool ImmutableSupported(const std::filesystem::path& dir);
bool SetImmutable(const std::string& path, bool on);

}  // namespace talviron::faults
