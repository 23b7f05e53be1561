#include "savegame/layout.hpp"

namespace talviron {
namespace {

constexpr Field ClassicPlayerFields[] = {
    {FieldId::Health, Scope::Player, 82, 3, FieldKind::Count24},
    {FieldId::Armor, Scope::Player, 86, 3, FieldKind::Count24},
    {FieldId::ArmorType, Scope::Player, 90, 1, FieldKind::Byte},
    {FieldId::Invulnerability, Scope::Player, 94, 3, FieldKind::TimedPower},
    {FieldId::Berserk, Scope::Player, 98, 3, FieldKind::TimedPower},
    {FieldId::PartialInvisibility, Scope::Player, 102, 3, FieldKind::TimedPower},
    {FieldId::RadiationSuit, Scope::Player, 106, 3, FieldKind::TimedPower},
    {FieldId::ComputerMap, Scope::Player, 110, 1, FieldKind::Flag},
    {FieldId::LightAmp, Scope::Player, 114, 3, FieldKind::TimedPower},
    {FieldId::BlueCard, Scope::Player, 118, 1, FieldKind::Flag},
    {FieldId::YellowCard, Scope::Player, 122, 1, FieldKind::Flag},
    {FieldId::RedCard, Scope::Player, 126, 1, FieldKind::Flag},
    {FieldId::BlueSkull, Scope::Player, 130, 1, FieldKind::Flag},
    {FieldId::YellowSkull, Scope::Player, 134, 1, FieldKind::Flag},
    {FieldId::RedSkull, Scope::Player, 138, 1, FieldKind::Flag},
    // The weapon slots begin with the fist at 170, which is always owned.
    {FieldId::Pistol, Scope::Player, 174, 1, FieldKind::Flag},
    {FieldId::Shotgun, Scope::Player, 178, 1, FieldKind::Flag},
    {FieldId::Chaingun, Scope::Player, 182, 1, FieldKind::Flag},
    {FieldId::RocketLauncher, Scope::Player, 186, 1, FieldKind::Flag},
    {FieldId::PlasmaGun, Scope::Player, 190, 1, FieldKind::Flag},
    {FieldId::Bfg9000, Scope::Player, 194, 1, FieldKind::Flag},
    {FieldId::Chainsaw, Scope::Player, 198, 1, FieldKind::Flag},
    {FieldId::Bullets, Scope::Player, 202, 3, FieldKind::Count24},
    {FieldId::Shells, Scope::Player, 206, 3, FieldKind::Count24},
    {FieldId::Rockets, Scope::Player, 210, 3, FieldKind::Count24},
    {FieldId::Cells, Scope::Player, 214, 3, FieldKind::Count24},
    {FieldId::BulletsMax, Scope::Player, 218, 3, FieldKind::Count24},
    {FieldId::ShellsMax, Scope::Player, 222, 3, FieldKind::Count24},
    {FieldId::RocketsMax, Scope::Player, 226, 3, FieldKind::Count24},
    {FieldId::CellsMax, Scope::Player, 230, 3, FieldKind::Count24},
    {FieldId::Cheats, Scope::Player, 242, 3, FieldKind::Bits24},
};

}  // namespace

const Layout ClassicLayout{"classic", 50, PlayerStride, false, 3, false, ClassicPlayerFields};

}  // namespace talviron
