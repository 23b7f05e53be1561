#include "savegame/layout.hpp"

namespace talviron {
namespace {

constexpr int Record = 52;

constexpr Field Doom19PlayerFields[] = {
    {FieldId::Health, Scope::Player, Record + 32, 3, FieldKind::Count24},
    {FieldId::Armor, Scope::Player, Record + 36, 3, FieldKind::Count24},
    {FieldId::ArmorType, Scope::Player, Record + 40, 1, FieldKind::Byte},
    {FieldId::Invulnerability, Scope::Player, Record + 44, 3, FieldKind::TimedPower},
    {FieldId::Berserk, Scope::Player, Record + 48, 3, FieldKind::TimedPower},
    {FieldId::PartialInvisibility, Scope::Player, Record + 52, 3, FieldKind::TimedPower},
    {FieldId::RadiationSuit, Scope::Player, Record + 56, 3, FieldKind::TimedPower},
    {FieldId::ComputerMap, Scope::Player, Record + 60, 1, FieldKind::Flag},
    {FieldId::LightAmp, Scope::Player, Record + 64, 3, FieldKind::TimedPower},
    {FieldId::BlueCard, Scope::Player, Record + 68, 1, FieldKind::Flag},
    {FieldId::YellowCard, Scope::Player, Record + 72, 1, FieldKind::Flag},
    {FieldId::RedCard, Scope::Player, Record + 76, 1, FieldKind::Flag},
    {FieldId::BlueSkull, Scope::Player, Record + 80, 1, FieldKind::Flag},
    {FieldId::YellowSkull, Scope::Player, Record + 84, 1, FieldKind::Flag},
    {FieldId::RedSkull, Scope::Player, Record + 88, 1, FieldKind::Flag},
    // The fist's slot at +120 comes first and is always owned.
    {FieldId::Pistol, Scope::Player, Record + 124, 1, FieldKind::Flag},
    {FieldId::Shotgun, Scope::Player, Record + 128, 1, FieldKind::Flag},
    {FieldId::Chaingun, Scope::Player, Record + 132, 1, FieldKind::Flag},
    {FieldId::RocketLauncher, Scope::Player, Record + 136, 1, FieldKind::Flag},
    {FieldId::PlasmaGun, Scope::Player, Record + 140, 1, FieldKind::Flag},
    {FieldId::Bfg9000, Scope::Player, Record + 144, 1, FieldKind::Flag},
    {FieldId::Chainsaw, Scope::Player, Record + 148, 1, FieldKind::Flag},
    {FieldId::SuperShotgun, Scope::Player, Record + 152, 1, FieldKind::Flag},
    // The game keeps cells before rockets here.
    {FieldId::Bullets, Scope::Player, Record + 156, 3, FieldKind::Count24},
    {FieldId::Shells, Scope::Player, Record + 160, 3, FieldKind::Count24},
    {FieldId::Cells, Scope::Player, Record + 164, 3, FieldKind::Count24},
    {FieldId::Rockets, Scope::Player, Record + 168, 3, FieldKind::Count24},
    {FieldId::BulletsMax, Scope::Player, Record + 172, 3, FieldKind::Count24},
    {FieldId::ShellsMax, Scope::Player, Record + 176, 3, FieldKind::Count24},
    {FieldId::CellsMax, Scope::Player, Record + 180, 3, FieldKind::Count24},
    {FieldId::RocketsMax, Scope::Player, Record + 184, 3, FieldKind::Count24},
    {FieldId::Cheats, Scope::Player, Record + 196, 3, FieldKind::Bits24},
};

}  // namespace

const Layout Doom19Layout{"DOOM 1.9", Record, 280, true, 4, true, Doom19PlayerFields};

}  // namespace talviron
