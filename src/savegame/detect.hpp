#pragma once

#include <string_view>

#include "savegame/layout.hpp"
#include "savegame/save_file.hpp"

namespace talviron {

struct Detection {
    const Layout* layout;
    // The version text has not the form every release writes ("version "
    // and three digits).
    bool versionUnrecognised;
};

// The layout whose bid for the version text (up to its zero byte) is highest.
Detection DetectLayout(std::string_view version);

// The same for the version text in the file; the classic layout when it
// cannot be read.
Detection DetectLayout(SaveFile& file);

}  // namespace talviron
