#include "editing/player_writes.hpp"

namespace talviron {

bool WriteCount(ProgramState& state, FieldId id, std::uint32_t value) {
    auto address = AddressOf(state, id);
    return address && WriteField24(state.file, *address, value);
}

bool WriteByte(ProgramState& state, FieldId id, std::uint8_t value) {
    auto address = AddressOf(state, id);
    return address && WriteFieldByte(state.file, *address, value);
}

}  // namespace talviron
