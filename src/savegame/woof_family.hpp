#pragma once

// What Woof! and Nugget Doom (a Woof! fork) share in every save version:
// the header, the record's first fields, the map object's first fields and
// the specials' records. Each version's layout file adds its own sizes.

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "savegame/layout.hpp"
#include "savegame/port_record.hpp"

namespace talviron {

// What the Woof! family keeps after its end marker: a run of values of a
// fixed size, then a snapshot's name (its zero byte included) and its
// 320x200 image, which some autosaves leave out.
struct SnapshotTrailer {
    int afterMarker;
    std::string_view name;
    int imageBytes;
    const char* port;  // in what --check says
    // Some saves are made without it (Nugget Doom's periodic autosaves): a
    // file ending right after the values is whole.
    bool snapshotOptional;
    // Each automap mark after the random number state: its x and y (and
    // Nugget Doom's colour).
    int markBytes;
};

constexpr std::int64_t WoofWadListAt = 53;

// ExactBid when the version text at 24 is `version`, else 0.
int BidWoofVersion(SaveFile& file, std::string_view version);

// The header's fields: skill, episode and map after the complevel and the
// compatibility flag; the presence bytes after the WAD list.
// clang-format off
inline constexpr Field WoofFamilyHeader[] = {
    {.id = FieldId::Description,    .scope = Scope::Header,    .offset = 0,  .width = 24, .kind = FieldKind::Text},
    {.id = FieldId::Version,        .scope = Scope::Header,    .offset = 24, .width = 16, .kind = FieldKind::Text},
    {.id = FieldId::Skill,          .scope = Scope::Header,    .offset = 42, .width = 1,  .kind = FieldKind::Number},
    {.id = FieldId::Episode,        .scope = Scope::Header,    .offset = 43, .width = 1,  .kind = FieldKind::Number},
    {.id = FieldId::Map,            .scope = Scope::Header,    .offset = 44, .width = 1,  .kind = FieldKind::Number},
    {.id = FieldId::Player1Present, .scope = Scope::AfterWads, .offset = 0,  .width = 1,  .kind = FieldKind::Flag},
    {.id = FieldId::Player2Present, .scope = Scope::AfterWads, .offset = 1,  .width = 1,  .kind = FieldKind::Flag},
    {.id = FieldId::Player3Present, .scope = Scope::AfterWads, .offset = 2,  .width = 1,  .kind = FieldKind::Flag},
    {.id = FieldId::Player4Present, .scope = Scope::AfterWads, .offset = 3,  .width = 1,  .kind = FieldKind::Flag},
    {.id = FieldId::LevelTime,      .scope = Scope::AfterOptions, .offset = 0, .width = 4, .kind = FieldKind::Number},
};
// clang-format on

// The records follow the header padded to four, one per player in the game.
// From Woof! 15 and Nugget Doom 3.3 a record lists the levels its player has
// visited: their count at countAt, then 8 bytes each, in a record of
// stride bytes besides them.
struct VisitedLevels {
    int countAt;  // 0: the record lists none
    int stride;
};
std::optional<Anchors> WoofFamilyAnchors(SaveFile& file, VisitedLevels visited);

// The end marker: before the trailer's values and snapshot, or, without a
// snapshot, before the values alone (an autosave) or last in the file.
std::optional<std::int64_t> SnapshotMarker(SaveFile& file, std::int64_t size,
                                           const SnapshotTrailer& trailer);

// --check after the specials' end (listEnd): the random number and automap
// state, the end marker right after them, then the trailer's values and
// the snapshot.
void SnapshotEnds(SaveBytes& file, std::int64_t listEnd, Findings& out,
                  const SnapshotTrailer& trailer);

// The world's records are written value by value after a pad.
inline constexpr const char* WoofFamilyCoverage =
    "header, records, world, thinkers, specials, end marker, trailer, bodies";

// The record's fields, written one by one as four bytes: the same on every
// machine, the same offsets in every version.
inline constexpr auto WoofFamilyRecord = PortRecord({.playerState = 4,
                                                     .health = 40,
                                                     .armor = 44,
                                                     .armorType = 48,
                                                     .powers = 52,
                                                     .cards = 76,
                                                     .backpack = 100,
                                                     .readyWeapon = 120,
                                                     .weapons = 128,
                                                     .ammo = 164,
                                                     .maxAmmo = 180,
                                                     .cheats = 204});

// The map object's fields up to its end, the same in every version.
constexpr BodyRule WoofFamilyBody(std::optional<std::int64_t> (*endMarker)(SaveFile&,
                                                                           std::int64_t)) {
    return {.mobjClass = 1,
            .padded = true,
            .x = 24,
            .y = 28,
            .z = 32,
            .angle = 44,
            .radius = 80,
            .type = 104,
            .health = 132,
            .player = 156,
            .momentum = 88,
            .floorz = 68,
            .ceilingz = 72,
            .sectorRecord = 18,
            .fixedHeights = true,
            .lineRecord = 6,
            .sideRecord = 14,
            // The boss brain's state, before the thinkers.
            .afterWorld = 8,
            .endMarker = endMarker};
}

// The sector a special moves or lights, after the thinker's 24 bytes (and
// a type before it, or a floor's type and crush); a door's line (-1: none),
// a pressed button's line, which its loader takes whatever it is.
inline constexpr SavedIndex WoofSectorAt24[] = {
    {.what = "sector", .at = 24, .width = 4, .of = IndexOf::Sector}};
inline constexpr SavedIndex WoofSectorAt28[] = {
    {.what = "sector", .at = 28, .width = 4, .of = IndexOf::Sector}};
inline constexpr SavedIndex WoofSectorAt32[] = {
    {.what = "sector", .at = 32, .width = 4, .of = IndexOf::Sector}};
inline constexpr SavedIndex WoofDoorIndices[] = {
    {.what = "sector", .at = 28, .width = 4, .of = IndexOf::Sector},
    {.what = "line", .at = 52, .width = 4, .of = IndexOf::LineOrNone}};
inline constexpr SavedIndex WoofButtonIndices[] = {
    {.what = "line", .at = 0, .width = 4, .of = IndexOf::Line}};

// A map object's state, type and sprite (the loader reads its sprite's
// frames for its height), and the objects it follows (its target, tracer
// and last enemy), which the loader looks up in its table of the map
// objects by number without a check.
inline constexpr SavedIndex WoofMobjIndices[] = {
    {.what = "state", .at = 116, .width = 4, .of = IndexOf::State},
    {.what = "type", .at = 104, .width = 4, .of = IndexOf::Type},
    {.what = "sprite", .at = 48, .width = 4, .of = IndexOf::Sprite},
    {.what = "frame", .at = 52, .width = 4, .of = IndexOf::Frame},
    {.what = "player", .at = 156, .width = 4, .of = IndexOf::PlayerOrZero},
    {.what = "target", .at = 144, .width = 4, .of = IndexOf::MapObject},
    {.what = "tracer", .at = 172, .width = 4, .of = IndexOf::MapObject},
    {.what = "last enemy", .at = 176, .width = 4, .of = IndexOf::MapObject},
};

// The engine's own tables (Woof! 14 and 15, Nugget Doom 5): a DEHACKED
// lump may add states, types and sprites without a bound; a sprite has at
// most 29 frames.
inline constexpr GameTables WoofFamilyTables{.states = {.entries = 1076, .dehackedAdds = true},
                                             .types = {.entries = 145, .dehackedAdds = true},
                                             .sprites = {.entries = 245, .dehackedAdds = true},
                                             .frames = {.entries = 29},
                                             .players = {.entries = 4}};

// The weapon's and the flash's sprites from 252 in the record, 24 bytes
// each (Woof!) or 40 (Nugget Doom); their states above 0 are looked up.
inline constexpr SavedIndex WoofRecordIndices[] = {
    {.what = "weapon sprite's state", .at = 252, .width = 4, .of = IndexOf::SpriteState},
    {.what = "flash sprite's state", .at = 276, .width = 4, .of = IndexOf::SpriteState},
};
inline constexpr SavedIndex NuggetRecordIndices[] = {
    {.what = "weapon sprite's state", .at = 252, .width = 4, .of = IndexOf::SpriteState},
    {.what = "flash sprite's state", .at = 292, .width = 4, .of = IndexOf::SpriteState},
};

// The specials' records, four bytes a field, pointers too; measured on
// Freedoom's maps and on copies given each special. The scrollers' and
// pushers' class bytes, as in the ports Woof! comes from, have no padding.
// A ceiling's class byte has only been seen where padding adds nothing:
// padded, as the other specials of the original game. Friction is a thinker
// at the Boom complevel only, with a class byte above the end of specials.
// clang-format off
inline constexpr ThinkerClass WoofSpecials[] = {
    {.id = 0,  .name = "ceiling",      .padded = true,  .size = 80, .indices = WoofSectorAt28},
    {.id = 1,  .name = "door",         .padded = true,  .size = 60, .indices = WoofDoorIndices},
    {.id = 2,  .name = "floor",        .padded = true,  .size = 60, .indices = WoofSectorAt32},
    {.id = 3,  .name = "plat",         .padded = true,  .size = 72, .indices = WoofSectorAt24},
    {.id = 4,  .name = "light flash",  .padded = true,  .size = 48, .indices = WoofSectorAt24},
    {.id = 5,  .name = "strobe",       .padded = true,  .size = 48, .indices = WoofSectorAt24},
    {.id = 6,  .name = "glow",         .padded = true,  .size = 40, .indices = WoofSectorAt24},
    {.id = 7,  .name = "elevator",     .padded = true,  .size = 48, .indices = WoofSectorAt28},
    {.id = 8,  .name = "scroller",     .padded = false, .size = 60},
    {.id = 9,  .name = "pusher",       .padded = false, .size = 60},
    {.id = 10, .name = "fire flicker", .padded = true,  .size = 40, .indices = WoofSectorAt24},
    {.id = 12, .name = "friction",     .padded = true,  .size = 36},
};
// clang-format on

// From Woof! 15 (and in Nugget Doom), a switch's button still pressed is
// saved too, after the other specials: its line, where, texture and timer.
template <std::size_t... I>
constexpr auto WithButton(std::index_sequence<I...>) {
    return std::array<ThinkerClass, sizeof...(I) + 1>{
        WoofSpecials[I]...,
        ThinkerClass{
            .id = 13, .name = "button", .padded = true, .size = 16, .indices = WoofButtonIndices}};
}
inline constexpr auto WoofButtonSpecials =
    WithButton(std::make_index_sequence<std::size(WoofSpecials)>{});

// The thinkers: map objects of mobjSize bytes (class 1, padded), a 0, one
// sound target of four bytes per sector, then the specials up to class 11.
constexpr ThinkerFormat WoofFamilyThinkers(int mobjSize, std::span<const ThinkerClass> specials) {
    return {.mobjSize = mobjSize,
            .functionAt = 8,
            .endOfList = 0,
            .specialsApart = true,
            .soundTargetSize = 4,
            .endOfSpecials = 11,
            .specials = specials,
            .unknownThinker = {"Unknown tclass ", " in savegame"},
            .unknownSpecial = {"P_UnarchiveSpecials:Unknown tclass ", " in savegame"},
            .unmeasuredBelow = 0,
            .mobjIndices = WoofMobjIndices};
}

}  // namespace talviron
