#include "editing/max_values.hpp"

#include "editing/player_writes.hpp"

namespace talviron {
namespace {

struct MaxWrite {
    FieldId field;
    std::uint32_t value;
    bool threeBytes;
};

using F = FieldId;

// In the order they are written. Powers get their first byte only; the
// invulnerability, radiation suit and light amplification timers, the cheat
// bits and the header are left as they are.
// clang-format off
constexpr MaxWrite MaxWrites[] = {
    {F::Health, 199, true},
    {F::Armor, 200, true},
    {F::Bullets, 16777215, true},
    {F::BulletsMax, 16777215, true},
    {F::Shells, 16777215, true},
    {F::ShellsMax, 16777215, true},
    {F::Rockets, 16777215, true},
    {F::RocketsMax, 16777215, true},
    {F::Cells, 16777215, true},
    {F::CellsMax, 16777215, true},
    {F::Pistol, 1, false},
    {F::Shotgun, 1, false},
    {F::Chaingun, 1, false},
    {F::RocketLauncher, 1, false},
    {F::PlasmaGun, 1, false},
    {F::Bfg9000, 1, false},
    {F::BlueCard, 1, false},
    {F::BlueSkull, 1, false},
    {F::YellowCard, 1, false},
    {F::YellowSkull, 1, false},
    {F::RedCard, 1, false},
    {F::RedSkull, 1, false},
    {F::Chainsaw, 1, false},
    {F::SuperShotgun, 1, false},
    {F::ComputerMap, 1, false},
    {F::PartialInvisibility, 1, false},
    {F::Berserk, 1, false},
};
// clang-format on

}  // namespace

void MaxValues(ProgramState& state) {
    for (const MaxWrite& write : MaxWrites) {
        if (!FindField(*state.layout, write.field)) continue;
        if (write.threeBytes) {
            WriteCount(state, write.field, write.value);
        } else {
            WriteByte(state, write.field, static_cast<std::uint8_t>(write.value));
        }
    }
    state.quitRequested = false;
}

}  // namespace talviron
