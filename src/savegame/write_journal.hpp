#pragma once

// What the writes of a session changed, byte by byte, so that U can put back
// the bytes that were there before, and --dry-run can keep writes out of the
// file while the reads of the same run still see them.

#include <cstdint>
#include <map>
#include <span>
#include <vector>

namespace talviron {

class SaveFile;

enum class UndoResult {
    Undone,   // the last group's bytes are as they were before it
    Nothing,  // no group is kept
    Changed,  // another program has changed some of those bytes: nothing written
    Failed,   // the file could not be read or written: the failure is recorded
};

class WriteJournal {
  public:
    // One command's writes: for each byte written, the byte found before the
    // command's first write there and the one its last write left.
    struct Change {
        std::uint8_t before;
        std::uint8_t after;
    };
    using Changes = std::map<std::int64_t, Change>;

    // Writes are recorded only inside a group; the writes of nested groups
    // belong to the outermost, and a group that wrote nothing is not kept.
    class Group {
      public:
        explicit Group(WriteJournal& journal) : journal_(journal) { ++journal_.depth_; }
        ~Group() { journal_.EndGroup(); }
        Group(const Group&) = delete;
        Group& operator=(const Group&) = delete;

      private:
        WriteJournal& journal_;
    };

    bool Recording() const { return (depth_ > 0 && !suspended_) || holding_; }
    void Record(std::int64_t position, std::span<const std::uint8_t> before,
                std::span<const std::uint8_t> after);

    // Holding: writes do not reach the file but are kept here, and reads
    // see them (--dry-run).
    void Hold() { holding_ = true; }
    bool Holding() const { return holding_; }
    // The held bytes over what was read from the file at position.
    void Overlay(std::int64_t position, std::span<std::uint8_t> bytes) const;

    // The groups kept, oldest first.
    const std::vector<Changes>& Groups() const { return groups_; }

  private:
    friend UndoResult UndoLast(SaveFile& file);

    // Ends holding and writes into the file what the held writes changed, each
    // run of bytes once, within the command the caller holds. The held writes
    // are given up; false (the failure recorded) when a write fails.
    bool WriteHeld(SaveFile& file);
    friend bool WriteHeld(SaveFile& file);
    void EndGroup();

    std::vector<Changes> groups_;
    Changes open_;
    int depth_ = 0;
    bool suspended_ = false;
    bool holding_ = false;
};

// Puts back the bytes of the last group kept, within one command of the
// file, only when every byte it wrote is still as it left it (read just
// before). The group is given up once its bytes are written back; it is kept
// when nothing was written.
UndoResult UndoLast(SaveFile& file);

// Ends holding and writes into the file what the held writes changed, each
// run of bytes once, within the command the caller holds. The held writes
// are given up; false (the failure recorded) when a write fails.
bool WriteHeld(SaveFile& file);

}  // namespace talviron
