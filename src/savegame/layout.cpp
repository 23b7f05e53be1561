/*
 * Holds the fixed header's field table and the lookups over it, and chooses a layout from the
 * version text. FindField searches that header table and then the layout's player fields, while
 * the version functions compare text alone and read no file.
 */
#include "savegame/layout.hpp"

#include <cctype>
#include <cstring>

namespace talviron {
namespace {

constexpr Field Header[] = {
    {FieldId::Description, Scope::Header, DescriptionOffset, 0, FieldKind::Text},
    {FieldId::Version, Scope::Header, VersionOffset, 0, FieldKind::Text},
    {FieldId::Skill, Scope::Header, SkillOffset, 1, FieldKind::Byte},
    {FieldId::Episode, Scope::Header, EpisodeOffset, 1, FieldKind::Byte},
    {FieldId::Map, Scope::Header, MapOffset, 1, FieldKind::Byte},
    {FieldId::Player1Present, Scope::Header, PresenceOffset + 0, 1, FieldKind::Flag},
    {FieldId::Player2Present, Scope::Header, PresenceOffset + 1, 1, FieldKind::Flag},
    {FieldId::Player3Present, Scope::Header, PresenceOffset + 2, 1, FieldKind::Flag},
    {FieldId::Player4Present, Scope::Header, PresenceOffset + 3, 1, FieldKind::Flag},
};

}  // namespace

std::span<const Field> HeaderFields() {
    return Header;
}

// The first match wins, header before player. The pointer leads into the field tables themselves,
// so nothing is to be freed.
const Field* FindField(const Layout& layout, FieldId id) {
    for (std::span<const Field> fields : {HeaderFields(), layout.playerFields}) {
        for (const Field& field : fields) {
            if (field.id == id) return &field;
        }
    }
    return nullptr;
}

FieldId PresenceField(int player) {
    // Counts players from 0 and relies on the four presence values following each other in
    // FieldId: player 2 gives Player3Present. The number is not checked, so it must be 0 to 3.
    return static_cast<FieldId>(static_cast<int>(FieldId::Player1Present) + player);
}

const Layout& LayoutForVersion(const char* version) {
    for (const char* known :
         {"version 106", "version 107", "version 108", "version 109", "version 110"}) {
        // The whole text must match; any other, even a well-formed "version 111", gets the classic
        // layout.
        if (std::strcmp(version, known) == 0) return Doom19Layout;
    }
    return ClassicLayout;
}

bool IsKnownVersionForm(const char* version) {
    constexpr std::size_t prefix = sizeof "version " - 1;
    // Exactly 11 characters: the prefix's 8, its space included, and three more.
    if (std::strncmp(version, "version ", prefix) != 0 || std::strlen(version) != prefix + 3) {
        return false;
    }
    for (std::size_t i = prefix; i < prefix + 3; ++i) {
        // The cast matters because isdigit is undefined for a negative char other than EOF.
        if (!std::isdigit(static_cast<unsigned char>(version[i]))) return false;
    }
    return true;
}

}  // namespace talviron
