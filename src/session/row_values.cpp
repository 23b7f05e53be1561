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
    // A text holds no more than its field's bytes: the read stops there.
    auto address = AddressOf(session.save, id, session.current);
    return address ? ReadFieldText(session.save.file, *address).text : "?";
}

namespace {

std::string NameOr(const char* name, const NumberRead& read) {
    return read.ok && name != nullptr ? name : NumberText(read);
}

}  // namespace

std::string VersionText(Session& session) {
    auto address = AddressOf(session.save, FieldId::Version);
    if (!address) return "?";
    std::string version = address->field->kind == FieldKind::Text
                              ? ReadFieldText(session.save.file, *address).text
                              : NumberText(ReadField(session.save.file, *address));
    return version;
}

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
            v.value = (read.value & static_cast<std::int64_t>(row.bit)) != 0 ? 1 : 0;
            break;
        default:
            // A timer runs on while any of its bytes is nonzero: 512 tics
            // have a first byte of 0.
            v.value = read.value != 0 ? 1 : 0;
            break;
    }
    return v;
}

namespace {

// value / divisor rounded to four decimals, trailing zeros dropped.
std::string Decimal(std::int64_t value, std::int64_t divisor) {
    bool negative = value < 0;
    std::uint64_t magnitude = static_cast<std::uint64_t>(negative ? -value : value);
    std::uint64_t d = static_cast<std::uint64_t>(divisor);
    std::uint64_t tenThousandths = (magnitude * 10000 + d / 2) / d;
    std::string text = std::to_string(tenThousandths / 10000);
    if (std::uint64_t fraction = tenThousandths % 10000; fraction != 0) {
        std::string digits = std::to_string(fraction);
        digits.insert(0, 4 - digits.size(), '0');
        digits.erase(digits.find_last_not_of('0') + 1);
        text += "." + digits;
    }
    return (negative && tenThousandths != 0 ? "-" : "") + text;
}

}  // namespace

std::string MapUnitsText(std::int32_t fixed) {
    return Decimal(fixed, 65536);
}

std::string DegreesText(std::uint32_t angle) {
    return Decimal(static_cast<std::int64_t>(angle) * 360, std::int64_t{1} << 32);
}

std::string RowValueText(const RowValue& v) {
    if (!v.ok) return "?";
    if (!v.isNumber) return v.value != 0 ? "Y" : "N";
    std::string text = std::to_string(v.value);
    if (v.body && *v.body != v.value) text += " (body " + std::to_string(*v.body) + ")";
    return text;
}

}  // namespace talviron
