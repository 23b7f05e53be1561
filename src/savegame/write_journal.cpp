/*
 * Keeps what writes to a save file changed, byte by byte, so that they can be taken back or held
 * and written later. Record gathers the writes of an open group, and EndGroup files them as one
 * step; a write outside a group is a step of its own. Overlay lays the recorded bytes over a
 * buffer, UndoLast reverses the newest step, and WriteHeld folds all the steps into one set of
 * writes. The steps are kept oldest first, and all of these rely on that order.
 */
#include "savegame/write_journal.hpp"

#include <utility>

#include "savegame/save_file.hpp"

namespace talviron {
namespace {

// A byte written twice keeps its first before and its last after: 5 to 7, then 7 to 9, is stored
// as 5 to 9. The before span must be at least as long as after.
void Merge(WriteJournal::Changes& changes, std::int64_t position,
           std::span<const std::uint8_t> before, std::span<const std::uint8_t> after) {
    for (std::size_t i = 0; i < after.size(); ++i) {
        auto at = position + static_cast<std::int64_t>(i);
        // The first write of a byte knows what was there before the command.
        auto [it, fresh] = changes.try_emplace(at, WriteJournal::Change{before[i], after[i]});
        if (!fresh) it->second.after = after[i];
    }
}

void Apply(const WriteJournal::Changes& changes, std::int64_t position,
           std::span<std::uint8_t> bytes) {
    auto end = position + static_cast<std::int64_t>(bytes.size());
    // The range is half open: for 4 bytes at 100, a change at 102 lands in bytes[2] and one at 104
    // is left out.
    for (auto it = changes.lower_bound(position); it != changes.end() && it->first < end; ++it) {
        bytes[static_cast<std::size_t>(it->first - position)] = it->second.after;
    }
}

// Consecutive positions of a group, as one read and one write each.
struct Run {
    std::int64_t position;
    std::vector<std::uint8_t> before;
    std::vector<std::uint8_t> after;
};

// Relies on the changes being in ascending order of position: 10, 11, 12 and 20 give a run of
// three bytes at 10 and one of a single byte at 20.
std::vector<Run> Runs(const WriteJournal::Changes& changes) {
    std::vector<Run> runs;
    for (const auto& [at, change] : changes) {
        if (runs.empty() ||
            runs.back().position + static_cast<std::int64_t>(runs.back().after.size()) != at) {
            runs.push_back({at, {}, {}});
        }
        runs.back().before.push_back(change.before);
        runs.back().after.push_back(change.after);
    }
    return runs;
}

}  // namespace

void WriteJournal::Record(std::int64_t position, std::span<const std::uint8_t> before,
                          std::span<const std::uint8_t> after) {
    if (!Recording() || after.empty()) return;
    if (depth_ > 0) {
        Merge(open_, position, before, after);
        return;
    }
    // A held write outside any group stands for itself.
    Changes single;
    Merge(single, position, before, after);
    groups_.push_back(std::move(single));
}

void WriteJournal::Overlay(std::int64_t position, std::span<std::uint8_t> bytes) const {
    // Oldest first and the open group last, so the latest write of a byte wins.
    for (const Changes& group : groups_) Apply(group, position, bytes);
    Apply(open_, position, bytes);
}

void WriteJournal::EndGroup() {
    // Only the outermost end closes the group, and an empty one is not filed, or the next undo
    // would take back nothing.
    if (--depth_ > 0 || open_.empty()) return;
    groups_.push_back(std::move(open_));
    open_.clear();
}

UndoResult UndoLast(SaveFile& file) {
    WriteJournal& journal = file.Journal();
    if (journal.groups_.empty()) return UndoResult::Nothing;
    const std::vector<Run> runs = Runs(journal.groups_.back());
    // One command: no other TALVIRON run writes between the check and the
    // writes back.
    SaveFile::Command command(file, true);
    if (!command.Ok()) return UndoResult::Failed;
    // Every run is compared before the first is written back, so a mismatch leaves both the file
    // and the step as they were. A short read counts as a change.
    for (const Run& run : runs) {
        std::vector<std::uint8_t> now(run.after.size());
        std::size_t inFile = 0;
        if (!file.Read(run.position, now, &inFile)) return UndoResult::Failed;
        if (inFile != now.size() || now != run.after) return UndoResult::Changed;
    }
    journal.groups_.pop_back();
    // The writes back are not a command of their own to take back.
    journal.suspended_ = true;
    bool ok = true;
    // Write stands before ok, so the remaining runs are still tried after one fails.
    for (const Run& run : runs) ok = file.Write(run.position, run.before) && ok;
    journal.suspended_ = false;
    return ok ? UndoResult::Undone : UndoResult::Failed;
}

bool WriteHeld(SaveFile& file) {
    WriteJournal& journal = file.Journal();
    WriteJournal::Changes all;
    for (const WriteJournal::Changes& group : journal.groups_) {
        for (const auto& [at, change] : group) {
            auto [it, fresh] = all.try_emplace(at, change);
            // Across steps too, the first before and the last after stay.
            if (!fresh) it->second.after = change.after;
        }
    }
    journal.groups_.clear();
    journal.holding_ = false;
    bool ok = true;
    for (const Run& run : Runs(all)) {
        // A run whose bytes all ended as they began, such as 4 to 6 and back to 4, is not written;
        // one differing byte writes the whole run.
        if (run.before != run.after) ok = file.Write(run.position, run.after) && ok;
    }
    return ok;
}

}  // namespace talviron
