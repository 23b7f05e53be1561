#pragma once

// The program's name and version, as the banner, the status screen's first
// row and --version show it.

namespace talviron {

constexpr const char* ProgramTitle = "TALVIRON v1.2d-Quarnwell";

}  // namespace talviron
