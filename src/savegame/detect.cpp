#include "savegame/detect.hpp"

#include <cctype>

#include "savegame/fields.hpp"

namespace talviron {
namespace {

// clang-format off
constexpr Field Header[] = {
    {.id = FieldId::Description, .scope = Scope::Header, .offset = 0, .width = 0, .kind = FieldKind::Text},
    {.id = FieldId::Version, .scope = Scope::Header, .offset = 24, .width = 0, .kind = FieldKind::Text},
    {.id = FieldId::Skill, .scope = Scope::Header, .offset = 40, .width = 1, .kind = FieldKind::Number},
    {.id = FieldId::Episode, .scope = Scope::Header, .offset = 41, .width = 1, .kind = FieldKind::Number},
    {.id = FieldId::Map, .scope = Scope::Header, .offset = 42, .width = 1, .kind = FieldKind::Number},
    {.id = FieldId::Player1Present, .scope = Scope::Header, .offset = 43, .width = 1, .kind = FieldKind::Flag},
    {.id = FieldId::Player2Present, .scope = Scope::Header, .offset = 44, .width = 1, .kind = FieldKind::Flag},
    {.id = FieldId::Player3Present, .scope = Scope::Header, .offset = 45, .width = 1, .kind = FieldKind::Flag},
    {.id = FieldId::Player4Present, .scope = Scope::Header, .offset = 46, .width = 1, .kind = FieldKind::Flag},
};
// clang-format on

constexpr const Layout* Layouts[] = {&Doom19Layout, &ClassicLayout};

}  // namespace

std::span<const Field> HeaderFields() {
    return Header;
}

std::span<const Layout* const> AllLayouts() {
    return Layouts;
}

const Field* FindField(const Layout& layout, FieldId id) {
    for (std::span<const Field> fields : {HeaderFields(), layout.playerFields}) {
        for (const Field& field : fields) {
            if (field.id == id) return &field;
        }
    }
    return nullptr;
}

FieldId PresenceField(int player) {
    return static_cast<FieldId>(static_cast<int>(FieldId::Player1Present) + player);
}

bool IsKnownVersionForm(std::string_view version) {
    constexpr std::string_view prefix = "version ";
    if (!version.starts_with(prefix) || version.size() != prefix.size() + 3) return false;
    for (char c : version.substr(prefix.size())) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

Detection DetectLayout(std::string_view version) {
    const Layout* best = &ClassicLayout;
    int bestBid = 0;
    for (const Layout* layout : AllLayouts()) {
        int bid = layout->bid(version);
        if (bid > bestBid) {
            best = layout;
            bestBid = bid;
        }
    }
    return {best, !IsKnownVersionForm(version)};
}

Detection DetectLayout(SaveFile& file) {
    const Field& versionField = *FindField(ClassicLayout, FieldId::Version);
    TextRead text = ReadFieldText(file, {&versionField, versionField.offset});
    if (!text.ok) return {&ClassicLayout, false};
    // Compared as the game compares it: up to the first zero byte.
    std::string_view version = text.text;
    return DetectLayout(version.substr(0, version.find('\0')));
}

}  // namespace talviron
