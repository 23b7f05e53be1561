#pragma once

#include "screen/console.hpp"

namespace talviron {

constexpr const char* ProgramTitle = "TALVIRON v1.2d-Quarnwell";
constexpr int DefaultBannerMs = 1000;

void ShowUsage(Console& console);
void ShowHelp(Console& console);
void ShowBanner(Console& console, int pauseMs);

// The banner's pause: TALVIRON_BANNER_MS when it holds a whole number of
// milliseconds, otherwise one second.
int BannerPauseMs(const char* setting);

}  // namespace talviron
