/*
 * Chooses the layout a save is read with and settles whether it may be written. Each layout bids
 * on the file, the winner supplies the anchors its fields are located from, and then the reasons
 * against writing are tried in turn. A file without a usable winner falls back to UnknownLayout.
 * The field lookups below work on a layout alone and do not touch the file.
 */
#include "savegame/detect.hpp"

#include "savegame/fields.hpp"

namespace talviron {
namespace {

// The highest bid wins, and of equal bids the first.
constexpr const Layout* Layouts[] = {
#define TALVIRON_LAYOUT(file, name) &name,
#include "savegame/layouts.def"
#undef TALVIRON_LAYOUT
};

Detection Unknown(SaveFile& file) {
    // Default anchors stand in when even this layout's cannot be worked out, so the caller still
    // gets a Detection.
    return {&UnknownLayout, UnknownLayout.anchors(file).value_or(Anchors{}),
            UnknownLayout.readOnlyBecause};
}

// The version as the header holds it, in printable characters only: the
// notice goes to the terminal and to standard error.
std::string VersionShown(SaveFile& file, const Layout& layout, const Anchors& anchors) {
    auto address = Locate(layout, anchors, FieldId::Version, 0);
    if (!address) return "?";
    if (address->field->kind != FieldKind::Text) {
        NumberRead number = ReadField(file, *address);
        return number.ok ? "save version " + std::to_string(number.value) : "?";
    }
    TextRead text = ReadFieldText(file, *address);
    std::string shown;
    for (char c : text.text) {
        if (c == '\0') break;
        // Bytes from 0x80 up become '?' whether char is signed or not: they are either negative or
        // above 0x7e.
        shown += c >= 0x20 && c < 0x7f ? c : '?';
    }
    return "save \"" + shown + "\"";
}

std::string NewerVersionNotice(SaveFile& file, const Layout& layout, const Anchors& anchors) {
    return std::string(layout.newerOf) + " " + VersionShown(file, layout, anchors) +
           " is newer than this program knows: read-only.";
}

}  // namespace

std::span<const Layout* const> AllLayouts() {
    return Layouts;
}

// Header fields are searched before player fields; null means the layout has no such field.
const Field* FindField(const Layout& layout, FieldId id) {
    for (std::span<const Field> fields : {layout.headerFields, layout.playerFields}) {
        for (const Field& field : fields) {
            if (field.id == id) return &field;
        }
    }
    return nullptr;
}

// Counts player from 0 and relies on the presence ids being consecutive in the enum: 2 gives the
// id two after Player1Present.
FieldId PresenceField(int player) {
    return static_cast<FieldId>(static_cast<int>(FieldId::Player1Present) + player);
}

// Rests on the enum's order: ids from Health on count as the player's, so a header id has to stand
// before it.
bool IsPlayerField(FieldId id) {
    return id >= FieldId::Health;
}

// A layout for a newer version also shows player fields it does not define itself.
bool ShowsField(const Layout& layout, FieldId id) {
    return FindField(layout, id) != nullptr || (layout.newerOf != nullptr && IsPlayerField(id));
}

Detection DetectLayout(SaveFile& file, Judgement judgement) {
    const Layout* best = nullptr;
    int bestBid = 0;
    for (const Layout* layout : AllLayouts()) {
        int bid = layout->bid(file);
        // Starting from 0, a bid of 0 or less cannot win. With bids 0, 5, 5 the second layout is
        // kept, as the third is not higher.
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
    // The first reason that applies is the one reported, and fits, which may be costly, runs only
    // when none of the others did.
    if (best->newerOf != nullptr) {
        detection.readOnly = NewerVersionNotice(file, *best, *anchors);
    } else if (best->readOnlyBecause != nullptr) {
        // Under ShownOnly a layout without a fits check gets no reason here, so readOnly stays
        // empty.
        detection.readOnly = best->readOnlyBecause;
    } else if (best->fits != nullptr && judgement == Judgement::ShownOnly) {
        detection.readOnly = "Read-only: shown from the header and the records only.";
    } else if (best->fits != nullptr) {
        // A failed check only forbids writing: the layout and its anchors stay as chosen, and the
        // reason goes into the notice.
        if (Result<void> fits = best->fits(file, *best, *anchors); !fits) {
            detection.readOnly = "Read-only: the records do not read as " +
                                 std::string(best->name) + "'s (" + fits.Reason() + ").";
        }
    }
    return detection;
}

}  // namespace talviron
