#include "savegame/fields.hpp"

#include <algorithm>
#include <array>

namespace talviron {

std::optional<FieldAddress> Locate(const Layout& layout, FieldId id, int recordSlot) {
    const Field* field = FindField(layout, id);
    if (field == nullptr) return std::nullopt;
    std::int64_t position = field->offset;
    if (field->scope == Scope::Player) {
        position += static_cast<std::int64_t>(recordSlot) * layout.playerStride;
    }
    return FieldAddress{field, position};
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
    std::size_t length = std::min<std::size_t>(
        MaxTextLength, static_cast<std::size_t>(end - bytes.begin()) + (end != last));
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
    value = std::min(value, Max24);
    std::array<std::uint8_t, 3> b{static_cast<std::uint8_t>(value & 0xFF),
                                  static_cast<std::uint8_t>((value >> 8) & 0xFF),
                                  static_cast<std::uint8_t>(value >> 16)};
    return file.Write(address.position, b);
}

NumberRead ReadField(SaveFile& file, FieldAddress address) {
    NumberRead read =
        address.field->width == 1 ? ReadFieldByte(file, address) : ReadField24(file, address);
    if (address.field->kind == FieldKind::Flag) read.value = read.value != 0 ? 1 : 0;
    return read;
}

bool WriteField(SaveFile& file, FieldAddress address, std::uint32_t value) {
    if (address.field->kind == FieldKind::Flag) value = value != 0 ? 1 : 0;
    if (address.field->width == 1) {
        return WriteFieldByte(file, address, static_cast<std::uint8_t>(std::min(value, 255u)));
    }
    return WriteField24(file, address, value);
}

}  // namespace talviron
