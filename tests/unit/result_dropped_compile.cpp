// Compiled, not run: a Result left unread is an error at -Werror=unused-result
// (DROP_RESULT), one that is read compiles.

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

}  // namespace talviron
