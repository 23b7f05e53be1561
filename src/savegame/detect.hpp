#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "savegame/layout.hpp"
#include "savegame/save_file.hpp"

namespace talviron {

struct Detection {
    const Layout* layout;
    Anchors anchors;
    // Why nothing may be written into the file, when something forbids it.
    std::optional<std::string> readOnly;
};

// What detection answers. A listing shows only what the header and the
// records hold and never writes: it does not ask whether the structure
// behind the records holds as a write needs (the layout's fits check, which
// may walk every thinker), and the save is then never written.
enum class Judgement : std::uint8_t { Writable, ShownOnly };

// Asks every layout to bid on the file; the highest bid wins, and a file no
// layout takes is shown as the classic layout would show it, read-only.
Detection DetectLayout(SaveFile& file, Judgement judgement = Judgement::Writable);

}  // namespace talviron
