#pragma once

// Helpers for the fault and hostile-file tests: a console that runs actions
// between scripted keys, a scratch working directory, a savegame image, and
// immutable files.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "screen/memory_console.hpp"
#include "support/bytes.hpp"
#include "support/temp_dir.hpp"

namespace talviron::faults {

using support::Image;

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
    const std::filesystem::path& Path() const { return dir_.Path(); }

  private:
    support::TempDir dir_;
    std::filesystem::path previous_;
};

// A classic-layout savegame of 1254 bytes (all four records), each byte
// unlike its neighbours so a stray write shows; version "version 105".
Image ClassicSave();
void ClearFourthBytes(Image& image);

// True when the command name is found on PATH.
bool CommandInstalled(const std::string& name);
// True in CI (CI=true), where no test may skip for a missing tool.
bool InCi();

// True when `chattr +i` works on a file in dir (not on tmpfs or overlay).
bool ImmutableSupported(const std::filesystem::path& dir);
bool SetImmutable(const std::string& path, bool on);

}  // namespace talviron::faults
