#include "session/row_values.hpp"

#include <algorithm>

namespace talviron {

NumberRead ReadNumberField(Session& session, FieldId id) {
    auto address = AddressOf(session.save, id, session.current);
    if (!address) return {false, 0};
    return ReadField(session.save.file, *address);
}

std::string NumberText(const NumberRead& read) {
    return read.ok ? std::to_string(read.value) : "?";
}

std::string ReadTextField(Session& session, FieldId id) {
    auto address = AddressOf(session.save, id, session.current);
    if (!address) return "?";
    TextRead read = ReadFieldText(session.save.file, *address);
    // A text holds no more than its field's bytes.
    if (read.ok) {
        std::size_t width = TextWidth(*session.save.layout, *address->field);
        read.text.resize(std::min(read.text.size(), width));
    }
    return read.text;
}

namespace {

std::string NameOr(const char* name, const NumberRead& read) {
    return read.ok && name != nullptr ? name : NumberText(read);
}

}  // namespace

std::string EpisodeText(Session& session) {
    NumberRead episode = ReadNumberField(session, FieldId::Episode);
    return NameOr(EpisodeName(*session.save.layout, episode.value), episode);
}

std::string SkillText(Session& session) {
    NumberRead skill = ReadNumberField(session, FieldId::Skill);
    return NameOr(SkillName(skill.value), skill);
}

RowValue ReadRowValue(Session& session, const StatusRow& row) {
    RowValue v;
    auto address = AddressOf(session.save, row.field, session.current);
    if (!address) return v;
    NumberRead read = ReadField(session.save.file, *address);
    v.ok = read.ok;
    switch (address->field->kind) {
        case FieldKind::Number:
            v.isNumber = true;
            v.value = read.value;
            if (v.ok && row.field == FieldId::Health) {
                if (auto at = BodyHealthAddress(session.save, session.current)) {
                    NumberRead body = ReadField(session.save.file, {address->field, *at});
                    if (body.ok) v.body = body.value;
                }
            }
            break;
        case FieldKind::Bits:
            v.value = (read.value & row.bit) != 0 ? 1 : 0;
            break;
        default:
            // A timer runs on while any of its bytes is nonzero: 512 tics
            // have a first byte of 0.
            v.value = read.value != 0 ? 1 : 0;
            break;
    }
    return v;
}

std::string RowValueText(const RowValue& v) {
    if (!v.ok) return "?";
    if (!v.isNumber) return v.value != 0 ? "Y" : "N";
    std::string text = std::to_string(v.value);
    if (v.body && *v.body != v.value) text += " (body " + std::to_string(*v.body) + ")";
    return text;
}

}  // namespace talviron
