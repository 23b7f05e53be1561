#include "editing/player_writes.hpp"

#include "savegame/player_body.hpp"

namespace talviron {
namespace {

constexpr std::uint8_t NoArmor = 0;
constexpr std::uint8_t BlueArmor = 2;

// The game decides when a player dies by the health of the body, not the
// record's, and does not bring them together on loading.
void WriteBodyHealth(ProgramState& state, std::uint32_t value) {
    auto at = LocateBodyHealth(state.file, RecordsEnd(state), state.currentPlayer);
    if (!at) {
        state.notice = "The player's body was not found: the game keeps its own health.";
        return;
    }
    WriteField24(state.file, {FindField(*state.layout, FieldId::Health), *at}, value);
}

// Armour absorbs damage only with a type; blue armour absorbs half of each hit.
void GiveArmorType(ProgramState& state) {
    auto type = AddressOf(state, FieldId::ArmorType);
    if (!type) return;
    NumberRead current = ReadFieldByte(state.file, *type);
    if (current.ok && current.value == NoArmor) WriteFieldByte(state.file, *type, BlueArmor);
}

}  // namespace

bool WriteCount(ProgramState& state, FieldId id, std::uint32_t value) {
    auto address = AddressOf(state, id);
    if (!address || !WriteField24(state.file, *address, value)) return false;
    if (id == FieldId::Health && state.layout->hasBodies) WriteBodyHealth(state, value);
    if (id == FieldId::Armor && value > 0) GiveArmorType(state);
    return true;
}

bool WriteByte(ProgramState& state, FieldId id, std::uint8_t value) {
    auto address = AddressOf(state, id);
    return address && WriteFieldByte(state.file, *address, value);
}

}  // namespace talviron
