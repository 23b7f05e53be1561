#include "savegame/player_writes.hpp"

namespace talviron {
namespace {

constexpr std::uint8_t NoArmor = 0;
constexpr std::uint8_t BlueArmor = 2;

// Armour absorbs damage only with a type; blue armour absorbs half of each
// hit. False when the type was to be written and could not be.
bool GiveArmorType(Savegame& save, PlayerRef player) {
    auto type = AddressOf(save, FieldId::ArmorType, player);
    if (!type) return true;
    NumberRead current = ReadField(save.file, *type);
    if (!current.ok || current.value != NoArmor) return true;
    return WriteField(save.file, *type, BlueArmor);
}

}  // namespace

WriteResult WriteValue(Savegame& save, PlayerRef player, FieldId id, std::int64_t value) {
    if (save.readOnly) return WriteResult::ReadOnly;
    auto address = AddressOf(save, id, player);
    if (!address || !WriteField(save.file, *address, value)) return WriteResult::Failed;
    if (id == FieldId::Armor && value > 0 && !GiveArmorType(save, player)) {
        return WriteResult::Failed;
    }
    // The game decides when a player dies by the health of the body, not the
    // record's, and does not bring them together on loading.
    if (id == FieldId::Health && save.layout->body != nullptr) {
        auto body = BodyHealthAddress(save, player);
        if (!body) return WriteResult::BodyNotFound;
        if (!WriteField(save.file, {address->field, *body}, value)) return WriteResult::Failed;
    }
    return WriteResult::Written;
}

WriteResult WriteBodyHealth(Savegame& save, PlayerRef player, std::int64_t value) {
    if (save.readOnly) return WriteResult::ReadOnly;
    auto record = AddressOf(save, FieldId::Health, player);
    if (!record) return WriteResult::Failed;
    auto body = BodyHealthAddress(save, player);
    if (!body) return WriteResult::BodyNotFound;
    return WriteField(save.file, {record->field, *body}, value) ? WriteResult::Written
                                                                : WriteResult::Failed;
}

}  // namespace talviron
