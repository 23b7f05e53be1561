#pragma once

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

// Asks every layout to bid on the file; the highest bid wins, and a file no
// layout takes is shown as the classic layout would show it, read-only.
Detection DetectLayout(SaveFile& file);

}  // namespace talviron
