#include "savegame/layout.hpp"

namespace talviron {

const Field* FindField(const Layout& layout, FieldId id) {
    for (const Field& field : layout.fields) {
        if (field.id == id) return &field;
    }
    return nullptr;
}

FieldId PresenceField(int player) {
    return static_cast<FieldId>(static_cast<int>(FieldId::Player1Present) + player);
}

}  // namespace talviron
