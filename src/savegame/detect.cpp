#include "savegame/detect.hpp"

namespace talviron {
namespace {

constexpr const Layout* Layouts[] = {
    &CrispyLayout,    &Doom19Layout,    &WoofLayout,      &Woof13Layout,    &Woof15Layout,
    &Nugget46Layout,  &Nugget200Layout, &Nugget210Layout, &Nugget240Layout, &Nugget320Layout,
    &Nugget330Layout, &Nugget400Layout, &Nugget450Layout, &Dsda025Layout,   &DsdaOtherLayout,
    &PrBoomLayout,    &ClassicLayout,
};

Detection Unknown(SaveFile& file) {
    return {&UnknownLayout, UnknownLayout.anchors(file).value_or(Anchors{}),
            UnknownLayout.readOnlyBecause};
}

}  // namespace

std::span<const Layout* const> AllLayouts() {
    return Layouts;
}

const Field* FindField(const Layout& layout, FieldId id) {
    for (std::span<const Field> fields : {layout.headerFields, layout.playerFields}) {
        for (const Field& field : fields) {
            if (field.id == id) return &field;
        }
    }
    return nullptr;
}

FieldId PresenceField(int player) {
    return static_cast<FieldId>(static_cast<int>(FieldId::Player1Present) + player);
}

Detection DetectLayout(SaveFile& file) {
    const Layout* best = nullptr;
    int bestBid = 0;
    for (const Layout* layout : AllLayouts()) {
        int bid = layout->bid(file);
        if (bid > bestBid) {
            best = layout;
            bestBid = bid;
        }
    }
    if (best == nullptr) return Unknown(file);
    auto anchors = best->anchors(file);
    if (!anchors) {
        Detection d = Unknown(file);
        d.readOnly = std::string(best->name) +
                     " save whose header cannot be followed: shown as the classic layout, "
                     "read-only.";
        return d;
    }
    Detection detection{best, *anchors, std::nullopt};
    if (best->readOnlyBecause != nullptr) {
        detection.readOnly = best->readOnlyBecause;
    } else if (best->unfit != nullptr) {
        if (auto why = best->unfit(file, *best, *anchors)) {
            detection.readOnly = "Read-only: the records do not read as " +
                                 std::string(best->name) + "'s (" + *why + ").";
        }
    }
    return detection;
}

}  // namespace talviron
