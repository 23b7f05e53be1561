#pragma once

// What --check finds, each at the byte offset it was found at, and how much
// it matters: an error is what makes the game refuse the file, crash or load
// a broken game; a warning loads but a player should know it; a note is
// information.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace talviron {

enum class Severity : std::uint8_t { Note, Warning, Error };

enum class FindingKind : std::uint8_t {
    Unreadable,
    UnknownFormat,
    PastEnd,
    ThinkerClass,
    ThinkerUnmeasured,
    EndMarker,
    Links,
    World,
    NoThinkers,
    ThinkersNotChecked,
    LeftOver,
    CutShort,
    BufferLimit,
    Records,
    Fist,
    ArmourType,
    AmmoAboveMax,
    MaxBelowNormal,
    NoBody,
    VoodooDoll,
    HealthApart,
    MapUsed,
    MapUnusable,
    NotWalked,
    FoundWithoutMap,
    Index,
    IndexPastBuiltIn,
    PlayerState,
};

// The short name scripts see ("voodoo-doll").
const char* KindName(FindingKind kind);
Severity SeverityOf(FindingKind kind);
const char* SeverityName(Severity severity);

struct CheckProblem {
    std::optional<std::int64_t> offset;  // null: of the whole file (the map used)
    FindingKind kind;
    std::string message;
    Severity severity = SeverityOf(kind);
};

// Findings over a file of `size` bytes: a record that would start past the
// end is reported at the end.
class Findings {
  public:
    explicit Findings(std::int64_t size) : size_(size) {}
    void Add(std::int64_t offset, FindingKind kind, std::string message);
    void AddWhole(FindingKind kind, std::string message);
    bool HasErrors() const;
    std::vector<CheckProblem>& List() { return list_; }
    std::int64_t Size() const { return size_; }

  private:
    std::int64_t size_;
    std::vector<CheckProblem> list_;
};

}  // namespace talviron
