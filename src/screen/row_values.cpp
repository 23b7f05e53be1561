/*
 * Reads savegame fields for the current state and turns them into the text to show. AddressOf
 * locates a field; when it finds none, the result is a failed read or "?". ReadRowValue picks the
 * read by the row's kind and yields a plain value, which RowValueText then formats without
 * touching the file.
 */
#include "screen/row_values.hpp"

#include "savegame/player_body.hpp"

namespace talviron {

NumberRead ReadNumberField(ProgramState& state, FieldId id) {
    auto address = AddressOf(state, id);
    if (!address) return {false, 0, "?"};
    return address->field->kind == FieldKind::Byte ? ReadFieldByte(state.file, *address)
                                                   : ReadField24(state.file, *address);
}

std::string ReadTextField(ProgramState& state, FieldId id) {
    auto address = AddressOf(state, id);
    return address ? ReadFieldText(state.file, *address).text : "?";
}

namespace {

// The callers look the name up even after a failed read, so read.ok must be checked here or a
// leftover value could be shown as a name.
std::string NameOr(const char* name, const NumberRead& read) {
    return read.ok && name != nullptr ? name : read.text;
}

}  // namespace

std::string EpisodeText(ProgramState& state) {
    NumberRead episode = ReadNumberField(state, FieldId::Episode);
    return NameOr(EpisodeName(*state.layout, episode.value), episode);
}

std::string SkillText(ProgramState& state) {
    NumberRead skill = ReadNumberField(state, FieldId::Skill);
    return NameOr(SkillName(skill.value), skill);
}

RowValue ReadRowValue(ProgramState& state, const StatusRow& row) {
    RowValue v;
    auto address = AddressOf(state, row.field);
    if (!address) return v;
    switch (row.shown) {
        case Shown::Number: {
            NumberRead n = ReadNumberField(state, row.field);
            v.ok = n.ok;
            v.value = n.value;
            if (v.ok && row.field == FieldId::Health && state.layout->hasBodies) {
                // The body is extra: when it is not found or not readable, v.ok keeps the player's
                // own result and only that number is shown.
                if (auto at =
                        LocateBodyHealth(state.file, RecordsEnd(state), state.currentPlayer)) {
                    NumberRead body = ReadField24(state.file, {address->field, *at});
                    if (body.ok) v.body = body.value;
                }
            }
            break;
        }
        case Shown::Flag: {
            // A timer runs on while any of its bytes is nonzero: 512 tics
            // have a first byte of 0.
            NumberRead n = address->field->kind == FieldKind::TimedPower
                               ? ReadField24(state.file, *address)
                               : ReadFieldByte(state.file, *address);
            v.ok = n.ok;
            v.value = n.value != 0 ? 1 : 0;
            break;
        }
        case Shown::CheatBit: {
            NumberRead bits = ReadField24(state.file, *address);
            v.ok = bits.ok;
            // Any nonzero result counts as on: bits 6 with row.bit 2 leave 2, stored as 1.
            v.value = (bits.value & row.bit) != 0 ? 1 : 0;
            break;
        }
    }
    return v;
}

std::string RowValueText(const StatusRow& row, const RowValue& v) {
    if (!v.ok) return "?";
    if (row.shown != Shown::Number) return v.value != 0 ? "Y" : "N";
    std::string text = std::to_string(v.value);
    // Health 80 with a body at 75 gives "80 (body 75)"; equal values give just "80".
    if (v.body && *v.body != v.value) text += " (body " + std::to_string(*v.body) + ")";
    return text;
}

}  // namespace talviron
