// Compiled, not run: a result left unread is an error at -Werror=unused-result
// (DROP_RESULT, and DROP_<WRITE> for each write of the file), one that is read
// compiles.

#include "savegame/body_position.hpp"
#include "savegame/fields.hpp"
#include "savegame/player_writes.hpp"
#include "savegame/save_file.hpp"
#include "savegame/wad_file.hpp"

namespace talviron {

bool OpensAWad() {
#ifdef DROP_RESULT
    OpenWadFile("doom2.wad");
    return true;
#else
    return OpenWadFile("doom2.wad").Ok();
#endif
}

// Every write of the file says whether it was made.
bool Writes(Savegame& save, FieldAddress at, PlayerRef player, const BodyMove& move) {
    const std::uint8_t byte = 0;
#if defined(DROP_WRITE_FIELD)
    WriteField(save.file, at, 1);
#elif defined(DROP_WRITE_FIELD_BYTE)
    WriteFieldByte(save.file, at, 1);
#elif defined(DROP_WRITE_FIELD_24)
    WriteField24(save.file, at, 1);
#elif defined(DROP_SAVE_FILE_WRITE)
    save.file.Write(0, {&byte, 1});
#elif defined(DROP_SAVE_FILE_FLUSH)
    save.file.Flush();
#elif defined(DROP_WRITE_VALUE)
    WriteValue(save, player, FieldId::Health, 1);
#elif defined(DROP_WRITE_BODY_HEALTH)
    WriteBodyHealth(save, player, 1);
#elif defined(DROP_MOVE_BODY)
    MoveBody(save, player, move);
#endif
    return WriteField(save.file, at, 1) && WriteFieldByte(save.file, at, 1) &&
           WriteField24(save.file, at, 1) && save.file.Write(0, {&byte, 1}) && save.file.Flush() &&
           WriteValue(save, player, FieldId::Health, 1) == WriteResult::Written &&
           WriteBodyHealth(save, player, 1) == WriteResult::Written &&
           MoveBody(save, player, move) == MoveResult::Written;
}

}  // namespace talviron
