// Every row of every layout against the bytes the game keeps it in. The
// expected offsets are written down here from the game's own records (the
// player record the game saves, field by field), apart from the layout
// tables, so that two rows swapped in a table fail here at once.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "editing/field_editors.hpp"
#include "savegame/savegame.hpp"
#include "session/row_values.hpp"
#include "session/session.hpp"
#include "test_support.hpp"

namespace talviron {
namespace {

using support::PutLE;
using unit::Bytes;
using unit::Image;

// Where a value lives: offset and bytes. Header fields are absolute; player
// fields are from the start of the first player's record.
struct Slot {
    int offset;
    int width;
};

using Expected = std::map<FieldId, Slot>;

// The DOOM 1.9 player record: health, armour points and type, six powers
// (invulnerability, strength, invisibility, iron feet, all map, infrared),
// six cards, then, after the backpack and the frags, the nine owned weapons
// from the fist, four ammunition counts and their maxima in the game's order
// (clip, shell, cell, missile), and the cheat flags.
const Expected Doom19 = {
    {FieldId::Health, {32, 3}},          {FieldId::Armor, {36, 3}},
    {FieldId::ArmorType, {40, 1}},       {FieldId::Invulnerability, {44, 3}},
    {FieldId::Berserk, {48, 3}},         {FieldId::PartialInvisibility, {52, 3}},
    {FieldId::RadiationSuit, {56, 3}},   {FieldId::ComputerMap, {60, 1}},
    {FieldId::LightAmp, {64, 3}},        {FieldId::BlueCard, {68, 1}},
    {FieldId::YellowCard, {72, 1}},      {FieldId::RedCard, {76, 1}},
    {FieldId::BlueSkull, {80, 1}},       {FieldId::YellowSkull, {84, 1}},
    {FieldId::RedSkull, {88, 1}},        {FieldId::Pistol, {124, 1}},
    {FieldId::Shotgun, {128, 1}},        {FieldId::Chaingun, {132, 1}},
    {FieldId::RocketLauncher, {136, 1}}, {FieldId::PlasmaGun, {140, 1}},
    {FieldId::Bfg9000, {144, 1}},        {FieldId::Chainsaw, {148, 1}},
    {FieldId::SuperShotgun, {152, 1}},   {FieldId::Bullets, {156, 3}},
    {FieldId::Shells, {160, 3}},         {FieldId::Cells, {164, 3}},
    {FieldId::Rockets, {168, 3}},        {FieldId::BulletsMax, {172, 3}},
    {FieldId::ShellsMax, {176, 3}},      {FieldId::CellsMax, {180, 3}},
    {FieldId::RocketsMax, {184, 3}},     {FieldId::Cheats, {196, 3}},
};

// The classic layout, as the first releases keep it (records from byte 50).
const Expected Classic = {
    {FieldId::Health, {32, 3}},          {FieldId::Armor, {36, 3}},
    {FieldId::ArmorType, {40, 1}},       {FieldId::Invulnerability, {44, 3}},
    {FieldId::Berserk, {48, 3}},         {FieldId::PartialInvisibility, {52, 3}},
    {FieldId::RadiationSuit, {56, 3}},   {FieldId::ComputerMap, {60, 1}},
    {FieldId::LightAmp, {64, 3}},        {FieldId::BlueCard, {68, 1}},
    {FieldId::YellowCard, {72, 1}},      {FieldId::RedCard, {76, 1}},
    {FieldId::BlueSkull, {80, 1}},       {FieldId::YellowSkull, {84, 1}},
    {FieldId::RedSkull, {88, 1}},        {FieldId::Pistol, {124, 1}},
    {FieldId::Shotgun, {128, 1}},        {FieldId::Chaingun, {132, 1}},
    {FieldId::RocketLauncher, {136, 1}}, {FieldId::PlasmaGun, {140, 1}},
    {FieldId::Bfg9000, {144, 1}},        {FieldId::Chainsaw, {148, 1}},
    {FieldId::Bullets, {152, 3}},        {FieldId::Shells, {156, 3}},
    {FieldId::Rockets, {160, 3}},        {FieldId::Cells, {164, 3}},
    {FieldId::BulletsMax, {168, 3}},     {FieldId::ShellsMax, {172, 3}},
    {FieldId::RocketsMax, {176, 3}},     {FieldId::CellsMax, {180, 3}},
    {FieldId::Cheats, {192, 3}},
};

// The record of the Boom family: every value four bytes; six powers
// (invulnerability, strength, invisibility, iron feet, all map, infrared),
// six cards, nine weapons from the fist, the ammunition and its maxima in the
// game's order (clip, shell, cell, missile), at the port's offsets.
Expected PortRecord(int health, int armorType, int powers, int cards, int weapons, int ammo,
                    int maxAmmo, int cheats) {
    Expected e = {
        {FieldId::Health, {health, 4}},
        {FieldId::Armor, {health + 4, 4}},
        {FieldId::ArmorType, {armorType, 4}},
        {FieldId::Cheats, {cheats, 4}},
    };
    const FieldId powerIds[] = {FieldId::Invulnerability,     FieldId::Berserk,
                                FieldId::PartialInvisibility, FieldId::RadiationSuit,
                                FieldId::ComputerMap,         FieldId::LightAmp};
    const FieldId cardIds[] = {FieldId::BlueCard,  FieldId::YellowCard,  FieldId::RedCard,
                               FieldId::BlueSkull, FieldId::YellowSkull, FieldId::RedSkull};
    // From the pistol: the fist's slot comes first.
    const FieldId weaponIds[] = {FieldId::Pistol,         FieldId::Shotgun,     FieldId::Chaingun,
                                 FieldId::RocketLauncher, FieldId::PlasmaGun,   FieldId::Bfg9000,
                                 FieldId::Chainsaw,       FieldId::SuperShotgun};
    // Clip, shell, cell, missile.
    const FieldId ammoIds[] = {FieldId::Bullets, FieldId::Shells, FieldId::Cells, FieldId::Rockets};
    const FieldId maxIds[] = {FieldId::BulletsMax, FieldId::ShellsMax, FieldId::CellsMax,
                              FieldId::RocketsMax};
    for (int i = 0; i < 6; ++i) e[powerIds[i]] = {powers + 4 * i, 4};
    for (int i = 0; i < 6; ++i) e[cardIds[i]] = {cards + 4 * i, 4};
    for (int i = 0; i < 8; ++i) e[weaponIds[i]] = {weapons + 4 + 4 * i, 4};
    for (int i = 0; i < 4; ++i) e[ammoIds[i]] = {ammo + 4 * i, 4};
    for (int i = 0; i < 4; ++i) e[maxIds[i]] = {maxAmmo + 4 * i, 4};
    return e;
}

const Expected Woof = PortRecord(40, 48, 52, 76, 128, 164, 180, 204);
// DSDA-Doom 0.25 copies player_t raw: four armour slots, twelve powers,
// eleven cards.
const Expected Dsda = PortRecord(40, 60, 64, 112, 200, 236, 260, 292);

struct LayoutCase {
    const char* name;
    const Layout* layout;
    int recordStart;
    int skillAt;
    int presenceAt;
    const Expected* fields;
    // A real save of the layout, or empty for a made-up one of this size.
    const char* fixture;
    std::size_t size;
    std::int64_t bodyHealth;  // where the fixture's player body keeps its health
};

const LayoutCase Layouts[] = {
    {"doom19", &Doom19Layout, 52, 40, 43, &Doom19, "doom1-e1m1.dsg", 0, 38748},
    {"crispy", &CrispyLayout, 52, 40, 43, &Doom19, "crispy-map01-cheats.dsg", 0, 26288},
    {"classic", &ClassicLayout, 50, 40, 43, &Classic, "", 1254, -1},
    {"woof", &WoofLayout, 176, 42, 90, &Woof, "woof-map01-cheats.dsg", 0, 33928},
    {"woof109", &WoofLayout, 192, 42, 90, &Woof, "woof109-map01-cheats.dsg", 0, 33944},
    {"dsda21", &Dsda025Layout, 274, 180, 183, &Dsda, "dsda21-map01-cheats.dsg", 0, 45505},
    {"dsda2", &Dsda025Layout, 292, 180, 183, &Dsda, "dsda2-map01-cheats.dsg", 0, 45523},
};

void PrintTo(const LayoutCase& c, std::ostream* out) {
    *out << c.name;
}

std::int64_t Position(const LayoutCase& c, FieldId id) {
    if (id == FieldId::Skill) return c.skillAt;
    return c.recordStart + c.fields->at(id).offset;
}

Slot SlotOf(const LayoutCase& c, FieldId id) {
    if (id == FieldId::Skill) return {c.skillAt, 1};
    return c.fields->at(id);
}

class LayoutOffsets : public ::testing::TestWithParam<LayoutCase> {
  protected:
    // The save with every field of every row cleared, player 1 present.
    Image Base() const {
        const LayoutCase& c = GetParam();
        Image image = *c.fixture
                          ? support::ReadFile(std::string(TALVIRON_FIXTURES) + "/" + c.fixture)
                          : unit::MakeImage(c.size);
        image.at(static_cast<std::size_t>(c.presenceAt)) = 1;
        PutLE(image, Position(c, FieldId::ArmorType), SlotOf(c, FieldId::ArmorType).width, 0);
        // The ammunition maxima keep their values: a port's record is written
        // only while they are the game's own.
        for (const StatusRow& row : AllStatusRows()) {
            if (!LayoutHasRow(*c.layout, row)) continue;
            PutLE(image, Position(c, row.field), SlotOf(c, row.field).width, 0);
        }
        return image;
    }

    // Every row's value as read from image.
    std::map<int, RowValue> ReadRows(const Image& image) {
        std::string path = dir_.File("save.dsg");
        support::WriteFile(path, image);
        SaveFile file(path);
        Session session{.save = Savegame{.file = file}, .fileName = path};
        StartSession(session);
        EXPECT_EQ(session.save.layout, GetParam().layout);
        EXPECT_FALSE(session.save.readOnly) << *session.save.readOnly;
        std::map<int, RowValue> values;
        for (const StatusRow& row : AllStatusRows()) {
            if (LayoutHasRow(*session.save.layout, row))
                values[row.row] = ReadRowValue(session, row);
        }
        return values;
    }

    support::TempDir dir_;
};

// A value in one row's bytes shows in that row and in no other.
TEST_P(LayoutOffsets, EachRowReadsItsOwnBytes) {
    const LayoutCase& c = GetParam();
    const Image base = Base();
    int rows = 0;
    for (const StatusRow& row : AllStatusRows()) {
        if (!LayoutHasRow(*c.layout, row)) continue;
        SCOPED_TRACE(row.label);
        Slot slot = SlotOf(c, row.field);
        // A value that uses the last byte of the slot, unlike any other row's.
        std::uint32_t value = row.bit != 0 ? row.bit : slot.width == 1 ? 3 : 0x020000u + row.row;
        Image image = base;
        PutLE(image, Position(c, row.field), slot.width, value);
        for (const auto& [shownRow, v] : ReadRows(image)) {
            ASSERT_TRUE(v.ok);
            if (shownRow == row.row) {
                EXPECT_EQ(v.value, v.isNumber ? value : 1u) << "row " << shownRow;
            } else {
                EXPECT_EQ(v.value, 0u) << "row " << shownRow << " shows the value too";
            }
        }
        ++rows;
    }
    EXPECT_GE(rows, 29);
}

// An edit of one row changes that row's bytes and those that must go with
// them, and nothing else. An ammunition count is tried just below and just
// above its maximum, which only the count above raises.
TEST_P(LayoutOffsets, EachRowWritesItsOwnBytes) {
    const LayoutCase& c = GetParam();
    const Image base = Base();
    for (const StatusRow& row : AllStatusRows()) {
        if (!LayoutHasRow(*c.layout, row)) continue;
        SCOPED_TRACE(row.label);
        std::uint32_t oldMax = 0;
        std::vector<std::uint32_t> answers = {row.editor == Editor::Count   ? 77u
                                              : row.editor == Editor::Skill ? 3u
                                                                            : 1u};
        if (row.alsoWritten) {
            Slot max = SlotOf(c, *row.alsoWritten);
            oldMax = support::GetLE(base, Position(c, *row.alsoWritten), max.width);
            answers = {oldMax > 0 ? oldMax - 1 : 0, oldMax + 1};
        }
        for (std::uint32_t answer : answers) {
            SCOPED_TRACE("answer " + std::to_string(answer));
            std::string path = dir_.File("edit.dsg");
            support::WriteFile(path, base);
            SaveFile file(path);
            Session session{.save = Savegame{.file = file}, .fileName = path};
            StartSession(session);
            ApplyAnswer(session, row, answer);

            Image expected = base;
            Slot slot = SlotOf(c, row.field);
            std::uint32_t written = answer;
            if (row.editor == Editor::CheatBit) written = row.bit;
            if (row.editor == Editor::TimedPower)
                written = row.field == FieldId::Berserk ? 1 : Max24;
            PutLE(expected, Position(c, row.field), slot.width, written);
            if (row.alsoWritten) {
                PutLE(expected, Position(c, *row.alsoWritten), SlotOf(c, *row.alsoWritten).width,
                      std::max(answer, oldMax));
            }
            if (row.field == FieldId::Armor) {
                PutLE(expected, Position(c, FieldId::ArmorType),
                      SlotOf(c, FieldId::ArmorType).width, 2);
            }
            if (row.field == FieldId::Health && c.bodyHealth >= 0)
                PutLE(expected, c.bodyHealth, slot.width, answer);
            EXPECT_EQ(support::Differences(support::ReadFile(path), expected),
                      std::vector<std::int64_t>{});
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, LayoutOffsets, ::testing::ValuesIn(Layouts),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace talviron
