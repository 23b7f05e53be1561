/*
 * Reads fields of the save for display, and converts map units and angles between the game's
 * integers and decimal text. A read first looks up the field's address in the layout and then
 * reads the file there; with no address, or after a failed read, the text ends as "?". The two
 * writers of decimals try longer and longer texts through the matching parser until one gives the
 * same integer back, so a change to a parser's range or rounding also changes what is written.
 */
#include "session/row_values.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "savegame/map_names.hpp"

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

// Callers look the name up even after a failed read, whose value can be a plain 0, so ok is tested
// before the name is used.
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

std::string MapText(Session& session) {
    return SaveMapName(session.save, session.fileName, session.wads);
}

std::string EpisodeText(Session& session) {
    NumberRead episode = ReadNumberField(session, FieldId::Episode);
    if (KnowGame(session.save, session.fileName, session.wads).game != Game::Doom) {
        return NumberText(episode);
    }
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
                    // The body's health has its own address but is read with the record's field
                    // description.
                    NumberRead body = ReadField(session.save.file, {address->field, *at});
                    if (body.ok) v.body = body.value;
                }
                NumberRead state = ReadNumberField(session, FieldId::PlayerState);
                constexpr std::int64_t Dead = 1;
                // A readable state decides alone: with a state of 0 the player is alive even if
                // the body has -4. Only without it does health count, the body's before the
                // record's.
                v.dead = state.ok ? state.value == Dead : v.body.value_or(v.value) <= 0;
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

// Digits with at most one point and a sign in front: what from_chars alone
// would also take (exponents, "inf", "nan") is not a number here.
std::optional<double> ParseDecimal(const std::string& text) {
    std::size_t digits = 0;
    std::size_t points = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (std::isdigit(static_cast<unsigned char>(c)) != 0) {
            ++digits;
        } else if (c == '.') {
            ++points;
        } else if (!((c == '-' || c == '+') && i == 0)) {
            return std::nullopt;
        }
    }
    // An empty text, "-" and "." stop here for want of a digit, while ".5" and "5." pass.
    if (digits == 0 || points > 1) return std::nullopt;
    // from_chars takes a leading minus but no plus, so a plus is stepped over.
    const char* first = text.data() + (text[0] == '+' ? 1 : 0);
    double value = 0;
    auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// numerator / divisor as the shortest decimal that reads back as the same
// value: a rounded text could lie outside the range the answer takes
// (32767.99999 rounds to 32768), so as many decimals as that needs.
template <typename Parse, typename Value>
std::string ShortestDecimal(bool negative, std::uint64_t numerator, std::uint64_t divisor,
                            Value value, Parse parse) {
    constexpr int MostDecimals = 10;
    // The exact expansion, digit by digit: the remainder stays below the divisor.
    std::uint64_t whole = numerator / divisor;
    std::uint64_t remainder = numerator % divisor;
    int digits[MostDecimals + 1];
    for (int& digit : digits) {
        // The callers' divisors are at most 2^32, so ten times the remainder stays far within 64
        // bits.
        remainder *= 10;
        digit = static_cast<int>(remainder / divisor);
        remainder %= divisor;
    }
    std::string text;
    for (int decimals = 0; decimals <= MostDecimals; ++decimals) {
        // Each turn builds the value as one integer of whole part and decimals, so rounding up
        // carries by itself. For 32768 / 65536, no decimals give 0, rounded up to "1", which
        // parses as 65536 and fails; one decimal gives "0.5", which parses as 32768 and ends the
        // loop.
        std::uint64_t scaled = whole;
        std::uint64_t power = 1;
        for (int i = 0; i < decimals; ++i) {
            scaled = scaled * 10 + static_cast<std::uint64_t>(digits[i]);
            power *= 10;
        }
        if (decimals < MostDecimals && digits[decimals] >= 5) ++scaled;
        text = std::to_string(scaled / power);
        if (decimals > 0) {
            std::string fraction = std::to_string(scaled % power);
            // Leading zeros are lost in the integer: 105 with two decimals leaves 5, which must
            // become "05".
            fraction.insert(0, static_cast<std::size_t>(decimals) - fraction.size(), '0');
            text += "." + fraction;
        }
        // A small negative value can round to zero, and is then tried as "0" rather than "-0".
        if (negative && scaled != 0) text.insert(0, "-");
        if (parse(text) == std::optional<Value>(value)) break;
    }
    return text;
}

}  // namespace

std::optional<std::int32_t> ParseMapUnits(const std::string& text) {
    auto value = ParseDecimal(text);
    // Exactly what 16.16 holds: up to 32767 and 65535/65536.
    if (!value || *value < -32768.0 || *value > 32768.0 - 1.0 / 65536) return std::nullopt;
    // The range check keeps the product between -2147483648 and 2147483647, so the cast fits.
    return static_cast<std::int32_t>(std::round(*value * 65536.0));
}

std::optional<std::uint32_t> ParseDegrees(const std::string& text) {
    auto value = ParseDecimal(text);
    if (!value || *value < 0 || *value > 360) return std::nullopt;
    // 360 degrees is a whole turn: east again.
    auto turn = static_cast<std::uint64_t>(std::llround(*value / 360.0 * 4294967296.0));
    // 360 degrees come out as 4294967296, one more than 32 bits hold, and the cast wraps that to
    // 0.
    return static_cast<std::uint32_t>(turn);
}

std::string MapUnitsText(std::int32_t fixed) {
    bool negative = fixed < 0;
    // Widened before it is negated, since the magnitude of -2147483648 does not fit in 32 signed
    // bits.
    std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(std::int64_t{fixed})
                                       : static_cast<std::uint64_t>(fixed);
    return ShortestDecimal(negative, magnitude, 65536, fixed, ParseMapUnits);
}

std::string DegreesText(std::uint32_t angle) {
    // The product needs 64 bits: a quarter turn, 1073741824, times 360 and divided by 2^32 gives
    // exactly 90.
    return ShortestDecimal(false, std::uint64_t{angle} * 360, std::uint64_t{1} << 32, angle,
                           ParseDegrees);
}

std::string RowValueText(const RowValue& v) {
    if (!v.ok) return "?";
    if (!v.isNumber) return v.value != 0 ? "Y" : "N";
    std::string text = std::to_string(v.value);
    bool body = v.body && *v.body != v.value;
    if (body || v.dead) {
        // The comma appears only between two notes: "100 (body 90)", "0 (dead)".
        text += " (" + (body ? "body " + std::to_string(*v.body) : std::string()) +
                (body && v.dead ? ", " : "") + (v.dead ? "dead" : "") + ")";
    }
    return text;
}

}  // namespace talviron
