#pragma once

#include <optional>
#include <string>

#include "savegame/layout.hpp"

namespace talviron {

// Ports that copy their structures raw write other offsets under the same
// header when built for another machine. Before anything is written, each
// present player's record must read as a record at the layout's offsets —
// the fist owned, the ready weapon one of the nine, each ammunition maximum
// one of the game's own (normal or doubled by the backpack) — and the body
// must be found. Null when they do; otherwise why not.
std::optional<std::string> RecordsUnfit(SaveFile& file, const Layout& layout,
                                        const Anchors& anchors);

// Where the thinkers end in the file, by the layout's body rule.
std::optional<std::int64_t> EndMarkerOf(SaveFile& file, const Layout& layout);

}  // namespace talviron
