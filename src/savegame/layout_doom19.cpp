#include <algorithm>
#include <string>
#include <string_view>

#include "savegame/fields.hpp"
#include "savegame/file_reads.hpp"
#include "savegame/game_limits.hpp"
#include "savegame/player_body.hpp"
#include "savegame/record_check.hpp"
#include "savegame/save_bytes.hpp"
#include "savegame/thinker_walk.hpp"
#include "savegame/vanilla_body.hpp"

namespace talviron {
namespace {

using F = FieldId;

constexpr int Record = 52;

int BidDoom19(SaveFile& file) {
    return IsDoom19Version(file) ? ExactBid : 0;
}

std::optional<Anchors> Doom19Anchors(SaveFile&) {
    return Anchors{.afterWads = 0, .recordsStart = Record};
}

// Where the walk cannot follow the thinkers, the marker the game writes
// last.
std::optional<std::int64_t> LastByteMarker(SaveFile& file, std::int64_t size) {
    if (ReadU8(file, size - 1) != VanillaEndMarker) return std::nullopt;
    return size - 1;
}

std::optional<std::int64_t> Doom19Marker(SaveFile& file, std::int64_t size) {
    auto walked = VanillaWalkedMarker(file, size, Doom19Layout);
    return walked ? walked : LastByteMarker(file, size);
}

constexpr BodyRule Doom19Body = VanillaBody(Doom19Marker);

// clang-format off
constexpr Field Doom19Pack[] = {
    {.id = F::Backpack,            .scope = Scope::Player, .offset = 92,  .width = 1, .kind = FieldKind::Flag},
    {.id = F::ReadyWeapon,         .scope = Scope::Player, .offset = 112, .width = 1, .kind = FieldKind::Number},
    {.id = F::Fist,                .scope = Scope::Player, .offset = 120, .width = 1, .kind = FieldKind::Flag},
};
constexpr Field Doom19Rest[] = {
    {.id = F::SuperShotgun,        .scope = Scope::Player, .offset = 152, .width = 1, .kind = FieldKind::Flag},
    // The game keeps cells before rockets here.
    {.id = F::Bullets,             .scope = Scope::Player, .offset = 156, .width = 3, .kind = FieldKind::Number},
    {.id = F::Shells,              .scope = Scope::Player, .offset = 160, .width = 3, .kind = FieldKind::Number},
    {.id = F::Cells,               .scope = Scope::Player, .offset = 164, .width = 3, .kind = FieldKind::Number},
    {.id = F::Rockets,             .scope = Scope::Player, .offset = 168, .width = 3, .kind = FieldKind::Number},
    {.id = F::BulletsMax,          .scope = Scope::Player, .offset = 172, .width = 3, .kind = FieldKind::Number},
    {.id = F::ShellsMax,           .scope = Scope::Player, .offset = 176, .width = 3, .kind = FieldKind::Number},
    {.id = F::CellsMax,            .scope = Scope::Player, .offset = 180, .width = 3, .kind = FieldKind::Number},
    {.id = F::RocketsMax,          .scope = Scope::Player, .offset = 184, .width = 3, .kind = FieldKind::Number},
    {.id = F::Cheats,              .scope = Scope::Player, .offset = 196, .width = 3, .kind = FieldKind::Bits},
    {.id = F::PlayerState,         .scope = Scope::Player, .offset = 4,   .width = 4, .kind = FieldKind::Number},
    {.id = F::Kills,               .scope = Scope::Player, .offset = 204, .width = 4, .kind = FieldKind::Number},
    {.id = F::Items,               .scope = Scope::Player, .offset = 208, .width = 4, .kind = FieldKind::Number},
    {.id = F::Secrets,             .scope = Scope::Player, .offset = 212, .width = 4, .kind = FieldKind::Number},
};
constexpr auto Doom19Record =
    JoinedFields(VanillaStatusFields, Doom19Pack, VanillaWeaponFields, Doom19Rest);
// clang-format on

constexpr std::uint8_t VanillaClassEnd = 0;
constexpr std::uint8_t VanillaEndOfSpecials = 7;
// The original game's save buffer (0x2c000 bytes), which Chocolate Doom keeps.
constexpr std::int64_t VanillaSaveBuffer = 180224;

// The sector each special moves or lights, after the thinker's 12 bytes
// (and, before it, a ceiling's and a door's type, a floor's type and crush).
constexpr SavedIndex SectorAt12[] = {
    {.what = "sector", .at = 12, .width = 4, .of = IndexOf::Sector}};
constexpr SavedIndex SectorAt16[] = {
    {.what = "sector", .at = 16, .width = 4, .of = IndexOf::Sector}};
constexpr SavedIndex SectorAt20[] = {
    {.what = "sector", .at = 20, .width = 4, .of = IndexOf::Sector}};

// clang-format off
constexpr ThinkerClass VanillaSpecials[] = {
    {.id = 0, .name = "ceiling", .padded = true, .size = 48, .indices = SectorAt16},
    {.id = 1, .name = "door",    .padded = true, .size = 40, .indices = SectorAt16},
    {.id = 2, .name = "floor",   .padded = true, .size = 42, .indices = SectorAt20},
    {.id = 3, .name = "plat",    .padded = true, .size = 56, .indices = SectorAt12},
    {.id = 4, .name = "flash",   .padded = true, .size = 36, .indices = SectorAt12},
    {.id = 5, .name = "strobe",  .padded = true, .size = 36, .indices = SectorAt12},
    {.id = 6, .name = "glow",    .padded = true, .size = 28, .indices = SectorAt12},
};
// clang-format on

// A map object's state, type, sprite and frame (which the game draws it
// with until its state next changes: "R_ProjectSprite: invalid sprite
// number" once in view); its target and tracer the loader clears.
constexpr SavedIndex VanillaMobjIndices[] = {
    {.what = "state", .at = 100, .width = 4, .of = IndexOf::State},
    {.what = "type", .at = 88, .width = 4, .of = IndexOf::Type},
    {.what = "sprite", .at = 36, .width = 4, .of = IndexOf::Sprite},
    {.what = "frame", .at = 40, .width = 4, .of = IndexOf::Frame},
    {.what = "player", .at = 132, .width = 4, .of = IndexOf::Player},
};

// After the marker the game reads nothing: bytes there are ignored. The
// original game and Chocolate Doom count the bytes up to the marker
// against their save buffer.
void Doom19Ends(SaveBytes& file, std::int64_t listEnd, Findings& out) {
    auto marker = VanillaMarker(file, listEnd, out);
    if (!marker) return;
    std::int64_t gameBytes = *marker + 1;
    if (gameBytes > VanillaSaveBuffer) {
        out.Add(VanillaSaveBuffer, FindingKind::BufferLimit,
                "the game is " + std::to_string(gameBytes) +
                    " bytes, more than the original game's save buffer of 180224 (0x2c000): "
                    "DOOM and Chocolate Doom (with its default vanilla_savegame_limit 1) stop "
                    "with \"Savegame buffer overrun\" when saving a game this large, so it "
                    "can no longer be saved there");
    }
    const std::int64_t size = file.Size();
    if (gameBytes < size) {
        out.Add(gameBytes, FindingKind::LeftOver,
                std::to_string(size - gameBytes) + " bytes after the end marker at " +
                    std::to_string(*marker) +
                    " that no known trailer explains (the game does not read them)");
    }
}

// Chocolate Doom's tables, the original game's: a DEHACKED lump changes
// their entries but adds none.
constexpr CheckRules Doom19Check{
    .coverage = "header, records, world, thinkers, specials, end marker, trailer, bodies",
    .worldPadded = false,
    .ends = Doom19Ends,
    .tables = {.states = {.entries = 967},
               .types = {.entries = 137},
               .sprites = {.entries = 138},
               .frames = {.entries = 29},
               .players = {.entries = 4}},
    .recordIndices = VanillaRecordIndices,
    .ownedDrawnBy = StatusBarArms};

}  // namespace

// The map objects, class 1, end with class 0; then the specials, with no
// sound targets between.
const ThinkerFormat VanillaThinkers{.mobjSize = 154,
                                    .functionAt = 8,
                                    .endOfList = VanillaClassEnd,
                                    .specialsApart = true,
                                    .soundTargetSize = 0,
                                    .endOfSpecials = VanillaEndOfSpecials,
                                    .specials = VanillaSpecials,
                                    .unknownThinker = {"Unknown tclass ", " in savegame"},
                                    .unknownSpecial = {"Unknown tclass ", " in savegame"},
                                    .unmeasuredBelow = 0,
                                    .mobjIndices = VanillaMobjIndices};

std::optional<std::int64_t> VanillaMarker(SaveBytes& file, std::int64_t listEnd, Findings& out) {
    const std::int64_t size = file.Size();
    std::int64_t marker = listEnd + 1;
    if (marker >= size) {
        out.Add(marker, FindingKind::PastEnd,
                "the end marker at " + std::to_string(marker) + " runs past the end of the file (" +
                    std::to_string(size) + " bytes)");
        return std::nullopt;
    }
    if (std::uint8_t got = file.U8(marker); got != VanillaEndMarker) {
        out.Add(marker, FindingKind::EndMarker,
                "no end marker: the byte after the end of specials at " + std::to_string(listEnd) +
                    " is " + std::to_string(got) + ", not 0x1d (the game stops: \"Bad savegame\")");
        return std::nullopt;
    }
    return marker;
}

std::optional<std::int64_t> VanillaWalkedMarker(SaveFile& file, std::int64_t size,
                                                const Layout& layout) {
    auto anchors = layout.anchors(file);
    if (!anchors || layout.body == nullptr) return std::nullopt;
    const auto present = PlayersInGame(file, layout, *anchors);
    const int records = static_cast<int>(std::count(present.begin(), present.end(), true));
    // With no player in the game, the first player's record is still there.
    const std::int64_t recordsEnd = RecordsEndOf(layout, *anchors, std::max(1, records));
    // Far larger than any savegame: not walked (nor searched for a body).
    if (size - recordsEnd > LargestBodySearch) return std::nullopt;
    SaveBytes bytes(file, size);
    ThinkerWalk walk = WalkThinkers(bytes, recordsEnd, bytes.Size(), *layout.body, VanillaThinkers);
    if (bytes.Failed() || walk.broken || !walk.listEnd) return std::nullopt;
    const std::int64_t marker = *walk.listEnd + 1;
    if (marker >= bytes.Size() || bytes.U8(marker) != VanillaEndMarker) return std::nullopt;
    return marker;
}

bool IsDoom19Version(SaveFile& file) {
    std::string text = ReadString(file, 24, 16);
    std::string_view version = std::string_view(text).substr(0, text.find('\0'));
    for (std::string_view known :
         {"version 106", "version 107", "version 108", "version 109", "version 110"}) {
        if (version == known) return true;
    }
    return false;
}

std::span<const Field> Doom19PlayerFields() {
    return Doom19Record;
}
}  // namespace talviron

// Declared by its line in layouts.def: one without a line does not compile.
const talviron::Layout talviron::Doom19Layout{
    .name = "DOOM 1.9",
    .bid = BidDoom19,
    .anchors = Doom19Anchors,
    .playerStride = VanillaRecordSize,
    .recordsOfPresentPlayersOnly = true,
    .namedEpisodes = 4,
    .body = &Doom19Body,
    .readOnlyBecause = nullptr,
    .fits = nullptr,
    .headerFields = VanillaHeaderFields(),
    .playerFields = Doom19Record,
    .thinkers = &VanillaThinkers,
    .check = &Doom19Check,
};
