#pragma once

// Field access: how one value is read from or written into the file, one
// field at a time, as its kind and width say.

#include <cstdint>
#include <optional>
#include <string>

#include "savegame/layout.hpp"
#include "savegame/save_file.hpp"

namespace talviron {

struct FieldAddress {
    const Field* field;
    std::int64_t position;
};

// The file position of a field for the player whose record is recordSlot
// places from the first; header fields ignore recordSlot. Null when the layout
// has no such field.
std::optional<FieldAddress> Locate(const Layout& layout, const Anchors& anchors, FieldId id,
                                   int recordSlot);

struct TextRead {
    bool ok;
    std::string text;  // ends with its zero byte when one was found
};

struct [[nodiscard]] NumberRead {
    bool ok;
    std::int64_t value;  // 0 when the file could not be read
};

struct [[nodiscard]] FlagRead {
    bool ok;
    bool set;
};

constexpr std::size_t MaxTextLength = 255;
constexpr std::uint32_t Max24 = 16777215;

TextRead ReadFieldText(SaveFile& file, FieldAddress address);
NumberRead ReadFieldByte(SaveFile& file, FieldAddress address);
NumberRead ReadField24(SaveFile& file, FieldAddress address);
FlagRead ReadFieldFlag(SaveFile& file, FieldAddress address);

[[nodiscard]] bool WriteFieldByte(SaveFile& file, FieldAddress address, std::uint8_t value);
// Writes the low three bytes; the slot's fourth byte is left as it is.
[[nodiscard]] bool WriteField24(SaveFile& file, FieldAddress address, std::uint32_t value);

// A field as the game reads it: one byte; a four-byte slot as a signed
// number (a three-byte field is the low part of its slot: the slot's whole
// value unless its fourth byte is 0); a flag as 1 or 0. Bits are their
// three bytes alone.
NumberRead ReadField(SaveFile& file, FieldAddress address);
// The values a field's writes hold: one byte 0 to 255, three bytes 0 to
// 16777215, four bytes any signed 32-bit number.
struct FieldRange {
    std::int64_t lowest;
    std::int64_t highest;
};
FieldRange RangeOf(const Field& field);

// The value as its field's width and kind say: a flag as 1 or 0, values
// clamped to what the width holds. A three-byte field leaves the slot's
// fourth byte alone, unless that byte would make the game read another
// number (a negative or larger value there now): then all four are written.
[[nodiscard]] bool WriteField(SaveFile& file, FieldAddress address, std::int64_t value);

}  // namespace talviron
