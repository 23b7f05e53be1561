#include "savegame/check_finding.hpp"

#include <algorithm>
#include <iterator>

namespace talviron {
namespace {

struct KindInfo {
    FindingKind kind;
    const char* name;
    Severity severity;
};

constexpr KindInfo Kinds[] = {
    {FindingKind::Unreadable, "unreadable", Severity::Error},
    {FindingKind::UnknownFormat, "unknown-format", Severity::Error},
    {FindingKind::PastEnd, "past-end", Severity::Error},
    {FindingKind::ThinkerClass, "thinker-class", Severity::Error},
    // A class the game has, whose size no map here has shown: the walk stops.
    {FindingKind::ThinkerUnmeasured, "thinker-unmeasured", Severity::Note},
    {FindingKind::EndMarker, "end-marker", Severity::Error},
    // A map object's number or a count the loader follows after the
    // thinkers (sound targets, the blockmap's and sectors' links).
    {FindingKind::Links, "links", Severity::Error},
    {FindingKind::World, "world", Severity::Error},
    {FindingKind::NoThinkers, "no-thinkers", Severity::Error},
    {FindingKind::ThinkersNotChecked, "thinkers-not-checked", Severity::Note},
    {FindingKind::LeftOver, "left-over", Severity::Warning},
    {FindingKind::CutShort, "cut-short", Severity::Warning},
    {FindingKind::BufferLimit, "buffer-limit", Severity::Warning},
    {FindingKind::Records, "records", Severity::Error},
    {FindingKind::Fist, "fist", Severity::Warning},
    {FindingKind::ArmourType, "armor-type", Severity::Warning},
    {FindingKind::AmmoAboveMax, "ammo-above-max", Severity::Warning},
    {FindingKind::MaxBelowNormal, "max-below-normal", Severity::Warning},
    {FindingKind::NoBody, "no-body", Severity::Error},
    {FindingKind::VoodooDoll, "voodoo-doll", Severity::Note},
    {FindingKind::HealthApart, "health-apart", Severity::Warning},
    {FindingKind::MapUsed, "map", Severity::Note},
    {FindingKind::MapUnusable, "map-unusable", Severity::Note},
    // A format whose thinkers or records the program does not know: loads,
    // perhaps, but nothing past the header or records was checked.
    {FindingKind::NotWalked, "not-walked", Severity::Warning},
    {FindingKind::FoundWithoutMap, "found-without-map", Severity::Note},
    // An index the loader turns into a table entry or a pointer, outside
    // the table: the game reads other memory with it.
    {FindingKind::Index, "index", Severity::Error},
    // Past the engine's own table, where a DEHACKED lump may add entries:
    // sound in the game made with one, broken without.
    {FindingKind::IndexPastBuiltIn, "index-past-built-in", Severity::Warning},
    // A state the game never writes; its loader takes it and plays on.
    {FindingKind::PlayerState, "player-state", Severity::Warning},
};

// Every kind in the table, in the enum's order: a kind added to one and
// not the other does not compile.
constexpr bool EveryKindInOrder() {
    if (std::size(Kinds) != static_cast<std::size_t>(FindingKind::PlayerState) + 1) return false;
    for (std::size_t i = 0; i < std::size(Kinds); ++i) {
        if (Kinds[i].kind != static_cast<FindingKind>(i)) return false;
    }
    return true;
}
static_assert(EveryKindInOrder(), "each finding kind has its row, in order");

const KindInfo& Info(FindingKind kind) {
    return Kinds[static_cast<std::size_t>(kind)];
}

}  // namespace

const char* KindName(FindingKind kind) {
    return Info(kind).name;
}

Severity SeverityOf(FindingKind kind) {
    return Info(kind).severity;
}

const char* SeverityName(Severity severity) {
    switch (severity) {
        case Severity::Note:
            return "note";
        case Severity::Warning:
            return "warning";
        case Severity::Error:
            return "error";
    }
    return "error";
}

void Findings::Add(std::int64_t offset, FindingKind kind, std::string message) {
    list_.push_back({.offset = std::clamp<std::int64_t>(offset, 0, size_),
                     .kind = kind,
                     .message = std::move(message)});
}

void Findings::AddWhole(FindingKind kind, std::string message) {
    list_.push_back({.offset = std::nullopt, .kind = kind, .message = std::move(message)});
}

bool Findings::HasErrors() const {
    return std::any_of(list_.begin(), list_.end(),
                       [](const CheckProblem& p) { return p.severity == Severity::Error; });
}

}  // namespace talviron
