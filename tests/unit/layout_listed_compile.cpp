// Compiled, not run: a layout is defined under the name its line in
// layouts.def declares, so one without a line (UNLISTED) does not compile;
// a listed one does.

#include "savegame/layout.hpp"

#ifdef UNLISTED
const talviron::Layout talviron::Woof99Layout = UnknownLayout;
#else
const talviron::Layout talviron::Woof15Layout = UnknownLayout;
#endif
