#include "savegame/dsda_parts.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "savegame/file_reads.hpp"
#include "savegame/game_limits.hpp"
#include "savegame/player_body.hpp"
#include "savegame/save_bytes.hpp"

namespace talviron {
namespace {

using F = FieldId;

constexpr std::size_t LongestWadList = 64 * 1024;
constexpr std::uint8_t Mbf21 = 21;
constexpr std::uint8_t EndMarker = DsdaEndMarker;
// Complevel, skill, episode, map, 32 presence bytes, the music number.
constexpr std::int64_t GameBytes = 37;
// The MUSINFO item before the options; after them the exit data (map,
// position, flags, angle), the default colormap, the level time, the total
// time, the levels completed and two tic counters.
constexpr std::int64_t BeforeOptions = 4;
constexpr std::int64_t AfterOptions = 16 + 4 + 5 * 4;

// Bytes after the marker: a few blocks of them are looked past.
constexpr std::int64_t LongestAfterMarker = 64 * 1024;

std::optional<std::int64_t> Dsda5Marker(SaveFile& file, std::int64_t size) {
    return DsdaMarkerAfter(file, size, Dsda5AfterAutomap);
}

// clang-format off
constexpr Field Header[] = {
    {.id = F::Description,    .scope = Scope::Header,    .offset = 0,  .width = 24, .kind = FieldKind::Text},
    {.id = F::Version,        .scope = Scope::Header,    .offset = 24, .width = 4,  .kind = FieldKind::Number},
    {.id = F::Skill,          .scope = Scope::AfterWads, .offset = 1,  .width = 1,  .kind = FieldKind::Number},
    {.id = F::Episode,        .scope = Scope::AfterWads, .offset = 2,  .width = 1,  .kind = FieldKind::Number},
    {.id = F::Map,            .scope = Scope::AfterWads, .offset = 3,  .width = 1,  .kind = FieldKind::Number},
    {.id = F::Player1Present, .scope = Scope::AfterWads, .offset = 4,  .width = 1,  .kind = FieldKind::Flag},
    {.id = F::Player2Present, .scope = Scope::AfterWads, .offset = 5,  .width = 1,  .kind = FieldKind::Flag},
    {.id = F::Player3Present, .scope = Scope::AfterWads, .offset = 6,  .width = 1,  .kind = FieldKind::Flag},
    {.id = F::Player4Present, .scope = Scope::AfterWads, .offset = 7,  .width = 1,  .kind = FieldKind::Flag},
    // After the exit data and the default colormap.
    {.id = F::LevelTime,      .scope = Scope::AfterOptions, .offset = 20, .width = 4,  .kind = FieldKind::Number},
};

// clang-format on

// The sector a special moves or lights, a door's line (-1: none) and a
// pressed button's line: pointers the release saved as numbers, 8 bytes.
constexpr SavedIndex SectorAt48[] = {
    {.what = "sector", .at = 48, .width = 8, .of = IndexOf::Sector}};
constexpr SavedIndex SectorAt56[] = {
    {.what = "sector", .at = 56, .width = 8, .of = IndexOf::Sector}};
constexpr SavedIndex DoorIndices[] = {
    {.what = "sector", .at = 56, .width = 8, .of = IndexOf::Sector},
    {.what = "line", .at = 88, .width = 8, .of = IndexOf::LineOrNone}};
constexpr SavedIndex ButtonIndices[] = {{.what = "line", .at = 0, .width = 8, .of = IndexOf::Line}};

// A map object's state, type, and the objects it follows, which the loader
// takes by number only below the count of map objects ("Corrupt savegame").
constexpr SavedIndex MobjIndices[] = {
    {.what = "state", .at = 176, .width = 8, .of = IndexOf::State},
    {.what = "type", .at = 156, .width = 4, .of = IndexOf::Type},
    {.what = "sprite", .at = 84, .width = 4, .of = IndexOf::Sprite},
    {.what = "frame", .at = 88, .width = 4, .of = IndexOf::Frame},
    {.what = "player", .at = 224, .width = 8, .of = IndexOf::PlayerOrZero},
    {.what = "target", .at = 208, .width = 8, .of = IndexOf::MapObject},
    {.what = "tracer", .at = 296, .width = 8, .of = IndexOf::MapObject},
    {.what = "last enemy", .at = 304, .width = 8, .of = IndexOf::MapObject},
};

// clang-format off
// Raw x86-64 copies after their class byte, no padding, in one list with
// the map objects: the sizes of the structures in 0.27.5, 0.28.3 and 0.29.4
// (the same in all three). No DOOM map here starts a script (class 27,
// Hexen's ACS), but a loader takes one in any game: its size is acs_t's,
// from the source.
constexpr ThinkerClass Specials[] = {
    {.id = 1,  .name = "ceiling",                   .padded = false, .size = 136, .indices = SectorAt56},
    {.id = 2,  .name = "door",                      .padded = false, .size = 104, .indices = DoorIndices},
    {.id = 3,  .name = "floor",                     .padded = false, .size = 128, .indices = SectorAt56},
    {.id = 4,  .name = "plat",                      .padded = false, .size = 104, .indices = SectorAt48},
    {.id = 5,  .name = "light flash",               .padded = false, .size = 80, .indices = SectorAt48},
    {.id = 6,  .name = "strobe",                    .padded = false, .size = 80, .indices = SectorAt48},
    {.id = 7,  .name = "glow",                      .padded = false, .size = 72, .indices = SectorAt48},
    {.id = 8,  .name = "ZDoom glow",                .padded = false, .size = 72},
    {.id = 9,  .name = "elevator",                  .padded = false, .size = 80, .indices = SectorAt56},
    {.id = 10, .name = "side scroller",             .padded = false, .size = 64},
    {.id = 11, .name = "controlled side scroller",  .padded = false, .size = 88},
    {.id = 12, .name = "floor scroller",            .padded = false, .size = 64},
    {.id = 13, .name = "controlled floor scroller", .padded = false, .size = 88},
    {.id = 14, .name = "ceiling scroller",          .padded = false, .size = 64},
    {.id = 15, .name = "controlled ceiling scroller", .padded = false, .size = 88},
    {.id = 16, .name = "carrying floor scroller",   .padded = false, .size = 64},
    {.id = 17, .name = "controlled carrying floor scroller", .padded = false, .size = 88},
    {.id = 18, .name = "ZDoom floor scroller",      .padded = false, .size = 64},
    {.id = 19, .name = "ZDoom ceiling scroller",    .padded = false, .size = 64},
    {.id = 20, .name = "thruster",                  .padded = false, .size = 64},
    {.id = 21, .name = "pusher",                    .padded = false, .size = 96},
    {.id = 22, .name = "fire flicker",              .padded = false, .size = 72, .indices = SectorAt48},
    {.id = 23, .name = "ZDoom flicker",             .padded = false, .size = 64},
    {.id = 24, .name = "friction",                  .padded = false, .size = 64},
    {.id = 25, .name = "light",                     .padded = false, .size = 80},
    {.id = 26, .name = "phase",                     .padded = false, .size = 64},
    {.id = 27, .name = "script",                    .padded = false, .size = 256},
    {.id = 28, .name = "pillar",                    .padded = false, .size = 88},
    {.id = 29, .name = "floor waggle",              .padded = false, .size = 88},
    {.id = 30, .name = "ceiling waggle",            .padded = false, .size = 88},
    {.id = 31, .name = "rotating polyobject",       .padded = false, .size = 72},
    {.id = 32, .name = "moving polyobject",         .padded = false, .size = 72},
    {.id = 33, .name = "polyobject door",           .padded = false, .size = 96},
    {.id = 34, .name = "quake",                     .padded = false, .size = 72},
    {.id = 35, .name = "ambient sound",             .padded = false, .size = 96},
    // 0.29 only: a switch whose texture has not switched back yet.
    {.id = 36, .name = "button",                    .padded = false, .size = 32, .indices = ButtonIndices},
};
// clang-format on

// A record's shape in each release that writes version 5.
struct RecordShape {
    int stride;
    int viewheight;
    int health;
};
constexpr RecordShape Shape028{.stride = 792, .viewheight = 32, .health = 44};
constexpr RecordShape Shape027{.stride = 784, .viewheight = 28, .health = 40};
constexpr int ShortestStride = std::min(Shape028.stride, Shape027.stride);
constexpr std::int32_t Standing = 41 << 16;

// Every present player's record holds the body's health at the shape's
// offset (a dead player's 0 against the body's below it), and one of them
// stands alive at the shape's viewheight.
bool ShapeHolds(SaveFile& file, const Anchors& anchors, RecordShape shape) {
    std::array<bool, MaxPlayers> present{};
    int records = 0;
    for (int p = 0; p < MaxPlayers; ++p) {
        auto flag = ReadU8(file, anchors.afterWads + 4 + p);
        present[static_cast<std::size_t>(p)] = flag && *flag != 0;
        records += present[static_cast<std::size_t>(p)];
    }
    auto size = file.Size();
    if (records == 0 || !size) return false;
    // Up to the end marker, or without one (a broken file is still told
    // apart, for --check to say what is broken) to the end of the file.
    std::int64_t end = Dsda5Marker(file, *size).value_or(*size);
    std::int64_t recordsEnd = anchors.recordsStart + std::int64_t{records} * shape.stride;
    if (end - recordsEnd > LargestBodySearch) return false;
    // One search serves both shapes: from where the shorter records end. A
    // body is the last object naming its player, so one found before this
    // shape's records end means this shape's map objects name none.
    std::int64_t searchFrom = anchors.recordsStart + std::int64_t{records} * ShortestStride;
    PlayerObjects objects = FindPlayerObjects(file, Dsda5Body, searchFrom, end);
    bool standing = false;
    for (int p = 0, slot = 0; p < MaxPlayers; ++p) {
        if (!present[static_cast<std::size_t>(p)]) continue;
        std::int64_t record = anchors.recordsStart + std::int64_t{slot++} * shape.stride;
        auto body = objects.body[static_cast<std::size_t>(p)];
        if (!body || *body < recordsEnd) return false;
        auto health = ReadI32(file, record + shape.health);
        auto bodyHealth = ReadI32(file, *body + Dsda5Body.health);
        auto viewheight = ReadI32(file, record + shape.viewheight);
        if (!health || !bodyHealth || !viewheight) return false;
        if (*health != *bodyHealth && !(*health == 0 && *bodyHealth < 0)) return false;
        standing = standing || (*health > 0 && *viewheight == Standing);
    }
    return standing;
}

}  // namespace

const BodyRule Dsda5Body = DsdaLaterBody(Dsda5Marker);

std::optional<std::uint32_t> DsdaSaveVersion(SaveFile& file) {
    auto first = ReadU8(file, DsdaWadListAt);
    // The WAD list holds full paths: it begins with a printable character.
    if (!first || *first < 0x20 || *first >= 0x7f) return std::nullopt;
    return ReadU32(file, DsdaSaveVersionAt);
}

std::optional<Anchors> DsdaContextAnchors(SaveFile& file) {
    auto wadsEnd = FindZero(file, DsdaWadListAt, LongestWadList);
    if (!wadsEnd) return std::nullopt;
    std::int64_t afterWads = *wadsEnd + 1;
    auto complevel = ReadU8(file, afterWads);
    if (!complevel) return std::nullopt;
    std::int64_t options = *complevel >= Mbf21 ? 46 : 64;
    return Anchors{.afterWads = afterWads,
                   .recordsStart = afterWads + GameBytes + BeforeOptions + options + AfterOptions,
                   .afterOptions = afterWads + GameBytes + BeforeOptions + options};
}

std::span<const Field> DsdaHeaderFields() {
    return Header;
}

std::span<const ThinkerClass> Dsda5Specials() {
    return std::span<const ThinkerClass>(Specials).first(std::size(Specials) - 1);
}

std::span<const ThinkerClass> Dsda6Specials() {
    return Specials;
}

Dsda5Verdict TellDsda5Apart(SaveFile& file) {
    auto anchors = DsdaContextAnchors(file);
    if (!anchors) return {Dsda5Release::Unproven, "the header cannot be followed"};
    bool is028 = ShapeHolds(file, *anchors, Shape028);
    bool is027 = ShapeHolds(file, *anchors, Shape027);
    if (is028 && !is027) return {Dsda5Release::Release028, nullptr};
    if (is027 && !is028) return {Dsda5Release::Release027, nullptr};
    if (is028) {
        return {Dsda5Release::Unproven,
                "its records read as those of 0.27 and of 0.28 alike: which release wrote it "
                "cannot be told"};
    }
    return {Dsda5Release::Unproven,
            "no player in the game stands alive with the body's health in the record of 0.28 "
            "(viewheight 41.0 at +32) or of 0.27 (at +28): which release wrote it cannot be told"};
}

namespace {

// Far more automap marks than a player sets, and more 0xe6 bytes after the
// marker than a file carries by chance: the search for the marker from the
// end looks no further (each candidate costs a look back at its marks).
constexpr std::int64_t MostMarks = 1024;
constexpr int MostCandidates = 64;

// The automap's state ends afterAutomap bytes before a candidate marker: its
// flag (0 or 1), its count of marks and the marks, 8 bytes each, all after
// floor.
bool AutomapEndsBefore(SaveBytes& bytes, std::int64_t marker, int afterAutomap,
                       std::int64_t floor) {
    for (std::int64_t marks = 0; marks <= MostMarks; ++marks) {
        std::int64_t state = marker - afterAutomap - 8 - 8 * marks;
        if (state < floor) return false;
        if (bytes.U32(state + 4) == marks && bytes.U32(state) <= 1) return true;
    }
    return false;
}

// The last 0xe6 from lowest on that the automap's state precedes.
std::optional<std::int64_t> LastMarker(SaveBytes& bytes, std::int64_t lowest, int afterAutomap,
                                       std::int64_t floor) {
    int candidates = 0;
    for (std::int64_t m = bytes.Size() - 1; m >= lowest && candidates < MostCandidates; --m) {
        if (bytes.U8(m) != EndMarker) continue;
        ++candidates;
        if (AutomapEndsBefore(bytes, m, afterAutomap, floor)) return m;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::int64_t> DsdaMarkerAfter(SaveFile& file, std::int64_t size, int afterAutomap) {
    SaveBytes bytes(file, size);
    auto marker =
        LastMarker(bytes, std::max<std::int64_t>(0, size - LongestAfterMarker), afterAutomap, 0);
    if (bytes.Failed()) return std::nullopt;
    return marker;
}

// Without the map the loader's reads after the list cannot be followed (they
// number the sectors and the blockmap's blocks): the marker is the last 0xe6
// after the list that the automap's state precedes as the game writes it,
// which is the file's last byte in every save DSDA-Doom writes.
void DsdaMarkerEnds(SaveBytes& file, std::int64_t listEnd, int afterAutomap, Findings& out) {
    const std::int64_t size = file.Size();
    // At least the random-number state lies between the list and the automap.
    const std::int64_t floor = listEnd + 1 + DsdaRngBytes;
    auto found =
        LastMarker(file, std::max(listEnd + 1, size - LongestAfterMarker), afterAutomap, floor);
    if (!found) {
        out.Add(size - 1, FindingKind::EndMarker,
                "no end marker: no 0xe6 after the thinkers' end at " + std::to_string(listEnd) +
                    " (among the file's last " + std::to_string(LongestAfterMarker) +
                    " bytes) follows the automap's state (the game stops: \"G_DoLoadGame: Bad "
                    "savegame\")");
        return;
    }
    const std::int64_t marker = *found;
    out.AddWhole(FindingKind::FoundWithoutMap,
                 "the links after the thinkers' lists (from " + std::to_string(listEnd + 1) +
                     ") follow the map's sectors and blockmap: walked with the map only (give "
                     "--wad); the automap's state ends before the end marker at " +
                     std::to_string(marker));
    if (marker < size - 1) {
        out.Add(marker + 1, FindingKind::LeftOver,
                std::to_string(size - 1 - marker) + " bytes after the end marker at " +
                    std::to_string(marker) +
                    " that no known trailer explains (the game does not read them)");
    }
}

namespace {

// Version 5 (0.27 and 0.28) without the map.
void Dsda5Ends(SaveBytes& file, std::int64_t listEnd, Findings& out) {
    DsdaMarkerEnds(file, listEnd, Dsda5AfterAutomap, out);
}

}  // namespace

namespace {

// The loader's reads after the list, in its order. Map objects are named by
// their number in the list (1 for the first, 0 for none) in 8 bytes, as the
// x86-64 build's pointers; the loader stops on a number above the list's
// ("Corrupt savegame") and, in the links, on 0. It reads no count against
// the file's size: a count too large reads past the buffer. It stops at the
// first fault, and so does the walk.
class TailWalk {
  public:
    TailWalk(SaveBytes& file, const MapTail& map, const DsdaTailShape& shape, Findings& out)
        : b_(file),
          size_(file.Size()),
          map_(map),
          shape_(shape),
          out_(out),
          mobjs_(static_cast<std::uint64_t>(map.mobjs.size())) {}

    void Run(std::int64_t listEnd) {
        p_ = start_ = listEnd + 1;
        for (std::int64_t s = 0; s < map_.sectors; ++s) {
            if (!Need(8, "the sound target of sector " + std::to_string(s))) return;
            if (!Mobj("sector " + std::to_string(s) + "'s sound target", nullptr)) return;
        }
        for (std::int64_t k = 0; k < map_.blocks; ++k) {
            if (!List("block " + std::to_string(k) + " of the blockmap",
                      "P_UnArchiveBlockLinks: mobj does not exist!", nullptr)) {
                return;
            }
        }
        if (!List("the friends' list", "P_UnArchiveThinkerSubclass: mobj does not exist!",
                  nullptr) ||
            !List("the enemies' list", "P_UnArchiveThinkerSubclass: mobj does not exist!",
                  nullptr)) {
            return;
        }
        // Which map objects touch each sector; then each map object's sectors,
        // which must name it back.
        std::vector<std::vector<std::uint64_t>> touching(static_cast<std::size_t>(map_.sectors));
        for (std::int64_t s = 0; s < map_.sectors; ++s) {
            if (!List("the map objects touching sector " + std::to_string(s),
                      "dsda_UnArchiveMSecNodeMobj: mobj does not exist!",
                      &touching[static_cast<std::size_t>(s)])) {
                return;
            }
        }
        for (std::size_t m = 0; m < map_.mobjs.size(); ++m) {
            std::int64_t record = map_.mobjs[m];
            if (I32(record + shape_.mobjIndexAt) == MarkedForDeletion) continue;
            if (!Sectors(m + 1, touching)) return;
        }
        if (!Need(DsdaRngBytes, "the random-number state")) return;
        p_ += DsdaRngBytes;
        if (!Need(8, "the automap's state")) return;
        std::int64_t marks = I32(p_ + 4);
        if (!Count(p_ + 4, marks, 8, "the automap's marks")) return;
        p_ += 8 + 8 * marks;
        if (!Need(shape_.afterAutomap, shape_.afterAutomapWhat)) return;
        p_ += shape_.afterAutomap;
        Marker();
    }

  private:
    static constexpr std::int32_t MarkedForDeletion = -2;

    std::int32_t I32(std::int64_t at) { return b_.I32(at); }
    std::uint64_t U64(std::int64_t at) { return b_.U32(at) | std::uint64_t{b_.U32(at + 4)} << 32; }

    bool Need(std::int64_t bytes, const std::string& what) {
        if (p_ + bytes <= size_) return true;
        out_.Add(p_, FindingKind::PastEnd,
                 what + " at " + std::to_string(p_) + " runs past the end of the file (" +
                     std::to_string(size_) + " bytes)");
        return false;
    }

    // A count the loader takes as it stands: below 0 it reads no entry
    // (the links it leaves out break the game), above what the file holds
    // it reads past its buffer.
    bool Count(std::int64_t at, std::int64_t count, std::int64_t entry, const std::string& what) {
        if (count < 0) {
            out_.Add(at, FindingKind::Links,
                     "the count of " + what + " is " + std::to_string(count) + " (at " +
                         std::to_string(at) +
                         "), below 0: the game reads none and loads a broken game");
            return false;
        }
        if (at + 4 + count * entry > size_) {
            out_.Add(at, FindingKind::PastEnd,
                     "the " + std::to_string(count) + " entries of " + what + " (count at " +
                         std::to_string(at) + ") run past the end of the file (" +
                         std::to_string(size_) + " bytes)");
            return false;
        }
        return true;
    }

    // A map object's number at p_; zeroSays: what the game says on 0 (null:
    // 0 is none).
    bool Mobj(const std::string& what, const char* zeroSays) {
        std::uint64_t n = U64(p_);
        std::int64_t at = p_;
        p_ += 8;
        if (n > mobjs_) {
            out_.Add(at, FindingKind::Links,
                     what + " is map object " + std::to_string(n) + " (at " + std::to_string(at) +
                         "), but the thinkers hold " + std::to_string(mobjs_) +
                         " (the game stops: \"Corrupt savegame\")");
            return false;
        }
        if (n == 0 && zeroSays != nullptr) {
            out_.Add(at, FindingKind::Links,
                     what + " names no map object (0 at " + std::to_string(at) +
                         ") (the game stops: \"" + zeroSays + "\")");
            return false;
        }
        last_ = n;
        return true;
    }

    // A count, then as many map objects' numbers.
    bool List(const std::string& what, const char* zeroSays, std::vector<std::uint64_t>* into) {
        if (!Need(4, "the count of " + what)) return false;
        std::int64_t count = I32(p_);
        if (!Count(p_, count, 8, what)) return false;
        p_ += 4;
        for (std::int64_t i = 0; i < count; ++i) {
            if (!Mobj("an entry of " + what, zeroSays)) return false;
            if (into != nullptr) into->push_back(last_);
        }
        return true;
    }

    // Map object `number`'s sectors: a count, then sector numbers, each of a
    // sector whose list names it.
    bool Sectors(std::uint64_t number, const std::vector<std::vector<std::uint64_t>>& touching) {
        const std::string what = "the sectors map object " + std::to_string(number) + " touches";
        if (!Need(4, "the count of " + what)) return false;
        std::int64_t count = I32(p_);
        if (!Count(p_, count, 4, what)) return false;
        p_ += 4;
        for (std::int64_t i = 0; i < count; ++i, p_ += 4) {
            std::int64_t sector = I32(p_);
            if (sector < 0 || sector >= map_.sectors) {
                out_.Add(p_, FindingKind::Links,
                         "an entry of " + what + " is sector " + std::to_string(sector) + " (at " +
                             std::to_string(p_) + "), but the map has " +
                             std::to_string(map_.sectors) + ": the game reads outside its sectors");
                return false;
            }
            const auto& list = touching[static_cast<std::size_t>(sector)];
            if (std::find(list.begin(), list.end(), number) == list.end()) {
                out_.Add(p_, FindingKind::Links,
                         "an entry of " + what + " is sector " + std::to_string(sector) + " (at " +
                             std::to_string(p_) +
                             "), whose list does not name it (the game stops: "
                             "\"dsda_UnArchiveMSecNodes: mobj missing in sector msecnodes!\")");
                return false;
            }
        }
        return true;
    }

    void Marker() {
        if (p_ >= size_) {
            out_.Add(p_, FindingKind::PastEnd,
                     "the end marker at " + std::to_string(p_) +
                         " runs past the end of the file (" + std::to_string(size_) +
                         " bytes) (the game stops: \"G_DoLoadGame: Bad savegame\")");
            return;
        }
        if (std::uint8_t got = b_.U8(p_); got != DsdaEndMarker) {
            out_.Add(p_, FindingKind::EndMarker,
                     "no end marker: the byte after " + std::string(shape_.afterAutomapWhat) +
                         " is " + std::to_string(got) + " at " + std::to_string(p_) +
                         ", not 0xe6 (the game stops: \"G_DoLoadGame: Bad savegame\")");
            return;
        }
        out_.AddWhole(FindingKind::MapUsed,
                      "after the thinkers' lists, from " + std::to_string(start_) +
                          ": the links, the random-number state, the automap, " +
                          shape_.afterAutomapWhat + ", walked with the map to the end marker at " +
                          std::to_string(p_));
        if (p_ + 1 < size_) {
            out_.Add(p_ + 1, FindingKind::LeftOver,
                     std::to_string(size_ - 1 - p_) + " bytes after the end marker at " +
                         std::to_string(p_) +
                         " that no known trailer explains (the game loads "
                         "the file and does not read them)");
        }
    }

    SaveBytes& b_;
    std::int64_t size_;
    const MapTail& map_;
    const DsdaTailShape& shape_;
    Findings& out_;
    std::uint64_t mobjs_;
    std::int64_t start_ = 0;
    std::int64_t p_ = 0;
    std::uint64_t last_ = 0;
};

}  // namespace

void WalkDsdaTail(SaveBytes& file, std::int64_t listEnd, const MapTail& map,
                  const DsdaTailShape& shape, Findings& out) {
    TailWalk(file, map, shape, out).Run(listEnd);
}

namespace {

// Version 5 (0.27 and 0.28): after the automap the loader reads its own
// counters (the kills the map asks for, the last tic the player was hurt)
// and the features used, 16 bytes, none of them checked.
void Dsda5Tail(SaveBytes& file, std::int64_t listEnd, const MapTail& map, Findings& out) {
    WalkDsdaTail(file, listEnd, map,
                 {.mobjIndexAt = DsdaLaterMobjIndexAt,
                  .afterAutomap = Dsda5AfterAutomap,
                  .afterAutomapWhat = "the port's counters"},
                 out);
}

}  // namespace

const CheckRules Dsda5Check{.coverage = DsdaCoverage,
                            .worldPadded = false,
                            .ends = Dsda5Ends,
                            .tail = Dsda5Tail,
                            .tables = DsdaDoomTables,
                            .recordIndices = Dsda028RecordIndices,
                            .ownedDrawnBy = StatusBarArms,
                            .recordDivisors = Dsda028Divisors};

const CheckRules Dsda027Check{.coverage = DsdaCoverage,
                              .worldPadded = false,
                              .ends = Dsda5Ends,
                              .tail = Dsda5Tail,
                              .tables = DsdaDoomTables,
                              .recordIndices = Dsda027RecordIndices,
                              .ownedDrawnBy = StatusBarArms,
                              .recordDivisors = Dsda027Divisors};

std::span<const SavedIndex> DsdaLaterMobjIndices() {
    return MobjIndices;
}

}  // namespace talviron
