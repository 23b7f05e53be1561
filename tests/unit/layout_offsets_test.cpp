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

const Expected Header = {
    {FieldId::Skill, {40, 1}},
};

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

struct LayoutCase {
    const char* name;
    const Layout* layout;
    int recordStart;
    const Expected* fields;
    // A real save of the layout, or empty for a made-up one of this size.
    const char* fixture;
    std::size_t size;
    std::int64_t bodyHealth;  // where the fixture's player body keeps its health
};

const LayoutCase Layouts[] = {
    {"doom19", &Doom19Layout, 52, &Doom19, "doom1-e1m1.dsg", 0, 38748},
    {"classic", &ClassicLayout, 50, &Classic, "", 1254, -1},
};

void PrintTo(const LayoutCase& c, std::ostream* out) {
    *out << c.name;
}

std::int64_t Position(const LayoutCase& c, FieldId id) {
    if (auto header = Header.find(id); header != Header.end()) return header->second.offset;
    return c.recordStart + c.fields->at(id).offset;
}

Slot SlotOf(const LayoutCase& c, FieldId id) {
    if (auto header = Header.find(id); header != Header.end()) return header->second;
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
        image.at(43) = 1;
        PutLE(image, Position(c, FieldId::ArmorType), 1, 0);
        for (const StatusRow& row : AllStatusRows()) {
            if (!LayoutHasRow(*c.layout, row)) continue;
            Slot slot = SlotOf(c, row.field);
            PutLE(image, Position(c, row.field), slot.width, 0);
            if (row.alsoWritten) PutLE(image, Position(c, *row.alsoWritten), 3, 0);
        }
        return image;
    }

    // Every row's value as read from image.
    std::map<int, RowValue> ReadRows(const Image& image) {
        std::string path = dir_.File("save.dsg");
        support::WriteFile(path, image);
        SaveFile file(path);
        Session session{.save = {.file = file}, .fileName = path};
        StartSession(session);
        EXPECT_EQ(session.save.layout, GetParam().layout);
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
// them, and nothing else.
TEST_P(LayoutOffsets, EachRowWritesItsOwnBytes) {
    const LayoutCase& c = GetParam();
    const Image base = Base();
    for (const StatusRow& row : AllStatusRows()) {
        if (!LayoutHasRow(*c.layout, row)) continue;
        SCOPED_TRACE(row.label);
        std::string path = dir_.File("edit.dsg");
        support::WriteFile(path, base);
        SaveFile file(path);
        Session session{.save = {.file = file}, .fileName = path};
        StartSession(session);
        std::uint32_t answer = row.editor == Editor::Count   ? 77
                               : row.editor == Editor::Skill ? 3
                                                             : 1;
        ApplyAnswer(session, row, answer);

        Image expected = base;
        Slot slot = SlotOf(c, row.field);
        std::uint32_t written = answer;
        if (row.editor == Editor::CheatBit) written = row.bit;
        if (row.editor == Editor::TimedPower) written = row.field == FieldId::Berserk ? 1 : Max24;
        PutLE(expected, Position(c, row.field), slot.width, written);
        if (row.alsoWritten) PutLE(expected, Position(c, *row.alsoWritten), 3, answer);
        if (row.field == FieldId::Armor) PutLE(expected, Position(c, FieldId::ArmorType), 1, 2);
        if (row.field == FieldId::Health && c.bodyHealth >= 0)
            PutLE(expected, c.bodyHealth, 3, answer);
        EXPECT_EQ(support::Differences(support::ReadFile(path), expected),
                  std::vector<std::int64_t>{});
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, LayoutOffsets, ::testing::ValuesIn(Layouts),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace talviron
