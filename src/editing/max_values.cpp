#include "editing/max_values.hpp"

#include "editing/edit_writes.hpp"

namespace talviron {
namespace {

struct MaxWrite {
    FieldId field;
    std::uint32_t value;  // for a power, 1: yes
};

using F = FieldId;

// In the order they are written. The invulnerability, radiation suit and
// light amplification timers, the cheat bits and the header are left as they
// are.
// clang-format off
constexpr MaxWrite MaxWrites[] = {
    {F::Health,              199},
    {F::Armor,               200},
    {F::Bullets,             Max24},
    {F::BulletsMax,          Max24},
    {F::Shells,              Max24},
    {F::ShellsMax,           Max24},
    {F::Rockets,             Max24},
    {F::RocketsMax,          Max24},
    {F::Cells,               Max24},
    {F::CellsMax,            Max24},
    {F::Pistol,              1},
    {F::Shotgun,             1},
    {F::Chaingun,            1},
    {F::RocketLauncher,      1},
    {F::PlasmaGun,           1},
    {F::Bfg9000,             1},
    {F::BlueCard,            1},
    {F::BlueSkull,           1},
    {F::YellowCard,          1},
    {F::YellowSkull,         1},
    {F::RedCard,             1},
    {F::RedSkull,            1},
    {F::Chainsaw,            1},
    {F::SuperShotgun,        1},
    {F::ComputerMap,         1},
    {F::PartialInvisibility, 1},
    {F::Berserk,             1},
};
// clang-format on

}  // namespace

void MaxValues(Session& session) {
    for (const MaxWrite& write : MaxWrites) WriteEdit(session, write.field, write.value);
}

}  // namespace talviron
