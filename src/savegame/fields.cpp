/*
 * Turns a field id into a file position and moves single values between the file and the caller.
 * Locate adds the anchor that the field's scope asks for to the layout's offset, and the
 * FieldAddress it returns is what the read and write functions take. ReadField and WriteField
 * choose the encoding by kind and width: numbers lie lowest byte first, except those of kind High,
 * which lie highest byte first. Nothing is kept between calls.
 */
#include "savegame/fields.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include "savegame/little_endian.hpp"

namespace talviron {

std::optional<FieldAddress> Locate(const Layout& layout, const Anchors& anchors, FieldId id,
                                   int recordSlot) {
    const Field* field = FindField(layout, id);
    if (field == nullptr) return std::nullopt;
    std::int64_t position = field->offset;
    if (field->scope == Scope::AfterWads) position += anchors.afterWads;
    if (field->scope == Scope::AfterOptions) {
        // With afterOptions at 0 the field counts as absent, so the caller gets null instead of a
        // bare offset from the start of the file.
        if (anchors.afterOptions == 0) return std::nullopt;
        position += anchors.afterOptions;
    }
    if (field->scope == Scope::Player) position += RecordStart(layout, anchors, recordSlot);
    return FieldAddress{field, position};
}

std::int64_t RecordStart(const Layout& layout, const Anchors& anchors, int recordSlot) {
    std::int64_t at =
        anchors.recordsStart + static_cast<std::int64_t>(recordSlot) * layout.playerStride;
    // Each record can exceed the stride by its own extra, so the extras of the records before this
    // one are added: slot 2 starts at recordsStart + 2 * playerStride + recordExtra[0] +
    // recordExtra[1].
    for (int k = 0; k < recordSlot && k < MaxPlayers; ++k) {
        at += anchors.recordExtra[static_cast<std::size_t>(k)];
    }
    return at;
}

std::int64_t RecordsEndOf(const Layout& layout, const Anchors& anchors, int records) {
    // The end of n records is where record n, counted from 0, would start; 0 records give
    // recordsStart.
    return RecordStart(layout, anchors, records);
}

TextRead ReadFieldText(SaveFile& file, FieldAddress address) {
    // Bytes after the 255th are dropped, so reading one more than that is
    // enough to find where the text ends.
    std::array<std::uint8_t, MaxTextLength + 1> bytes{};
    std::size_t inFile = 0;
    TextRead result{file.Read(address.position, bytes, &inFile), {}};
    if (!result.ok) {
        result.text = "?";
        return result;
    }
    // A text also ends at the end of the file.
    auto last = bytes.begin() + static_cast<std::ptrdiff_t>(inFile);
    auto end = std::find(bytes.begin(), last, std::uint8_t{0});
    std::size_t most =
        address.field->width > 0 ? static_cast<std::size_t>(address.field->width) : MaxTextLength;
    // The zero byte counts towards the length when one was found: A, B, 0 gives 3, and a field
    // width of 2 cuts that to 2.
    std::size_t length =
        std::min<std::size_t>(most, static_cast<std::size_t>(end - bytes.begin()) + (end != last));
    result.text.assign(reinterpret_cast<const char*>(bytes.data()), length);
    return result;
}

NumberRead ReadFieldByte(SaveFile& file, FieldAddress address) {
    std::array<std::uint8_t, 1> b{};
    bool ok = file.Read(address.position, b);
    return {ok, b[0]};
}

NumberRead ReadField24(SaveFile& file, FieldAddress address) {
    std::array<std::uint8_t, 3> b{};
    bool ok = file.Read(address.position, b);
    return {ok, b[0] + 256u * b[1] + 65536u * b[2]};
}

FlagRead ReadFieldFlag(SaveFile& file, FieldAddress address) {
    NumberRead byte = ReadFieldByte(file, address);
    return {byte.ok, byte.value != 0};
}

bool WriteFieldByte(SaveFile& file, FieldAddress address, std::uint8_t value) {
    std::array<std::uint8_t, 1> b{value};
    return file.Write(address.position, b);
}

bool WriteField24(SaveFile& file, FieldAddress address, std::uint32_t value) {
    // Without this cap 16777216 would lose its top bit and be stored as 0. The cap also lets the
    // third byte do without a mask.
    value = std::min(value, Max24);
    std::array<std::uint8_t, 3> b{static_cast<std::uint8_t>(value & 0xFF),
                                  static_cast<std::uint8_t>((value >> 8) & 0xFF),
                                  static_cast<std::uint8_t>(value >> 16)};
    return file.Write(address.position, b);
}

namespace {

NumberRead ReadSlot(SaveFile& file, FieldAddress address) {
    std::array<std::uint8_t, 4> b{};
    bool ok = file.Read(address.position, b);
    std::int32_t value = LittleI32(b);
    return {ok, ok ? value : 0};
}

}  // namespace

NumberRead ReadField(SaveFile& file, FieldAddress address) {
    const Field& field = *address.field;
    NumberRead read{};
    if (field.kind == FieldKind::High) {
        std::array<std::uint8_t, 4> b{};
        auto width = static_cast<std::size_t>(std::min(int{field.width}, 4));
        bool ok = file.Read(address.position, std::span(b).first(width));
        std::int64_t value = 0;
        // The bytes 1 and 2 make 1 * 256 + 2 = 258.
        for (std::size_t i = 0; i < width; ++i) value = value << 8 | b[i];
        return {ok, ok ? value : 0};
    }
    if (field.width == 1) {
        read = ReadFieldByte(file, address);
    } else if (field.width == 3 && field.kind == FieldKind::Bits) {
        read = ReadField24(file, address);
    } else {
        read = ReadSlot(file, address);
    }
    if (field.kind == FieldKind::Flag) read.value = read.value != 0 ? 1 : 0;
    return read;
}

FieldRange RangeOf(const Field& field) {
    if (field.width == 1) return {0, 255};
    if (field.width == 4) return {INT32_MIN, INT32_MAX};
    return {0, Max24};
}

bool WriteField(SaveFile& file, FieldAddress address, std::int64_t value) {
    const Field& field = *address.field;
    // This must come before the clamp, which would turn a one-byte flag of -1 into 0.
    if (field.kind == FieldKind::Flag) value = value != 0 ? 1 : 0;
    if (field.kind == FieldKind::High) {
        std::array<std::uint8_t, 4> b{};
        auto width = static_cast<std::size_t>(std::min(int{field.width}, 4));
        for (std::size_t i = 0; i < width; ++i) {
            b[i] = static_cast<std::uint8_t>(value >> (8 * (width - 1 - i)));
        }
        return file.Write(address.position, std::span(b).first(width));
    }
    FieldRange range = RangeOf(field);
    value = std::clamp(value, range.lowest, range.highest);
    if (field.width == 1) return WriteFieldByte(file, address, static_cast<std::uint8_t>(value));
    bool wholeSlot = field.width == 4;
    // If the slot holds -1 (four bytes of 255), writing 5 into three bytes would leave 5, 0, 0,
    // 255, which ReadField returns as -16777211. A fourth byte other than 0 therefore makes the
    // write cover all four, and a failed read of it ends the call before anything is written.
    if (field.width == 3 && field.kind != FieldKind::Bits) {
        std::array<std::uint8_t, 1> fourth{};
        if (!file.Read(address.position + 3, fourth)) return false;
        wholeSlot = fourth[0] != 0;
    }
    auto bits = static_cast<std::uint32_t>(value);
    if (!wholeSlot) return WriteField24(file, address, bits);
    std::array<std::uint8_t, 4> b{};
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    return file.Write(address.position, b);
}

}  // namespace talviron
