#include "savegame/layout.hpp"

#include <cctype>
#include <cstring>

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

const Layout& LayoutForVersion(const char* version) {
    for (const char* known :
         {"version 106", "version 107", "version 108", "version 109", "version 110"}) {
        if (std::strcmp(version, known) == 0) return Doom19Layout;
    }
    return ClassicLayout;
}

bool IsKnownVersionForm(const char* version) {
    constexpr std::size_t prefix = sizeof "version " - 1;
    if (std::strncmp(version, "version ", prefix) != 0 || std::strlen(version) != prefix + 3) {
        return false;
    }
    for (std::size_t i = prefix; i < prefix + 3; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(version[i]))) return false;
    }
    return true;
}

}  // namespace talviron
