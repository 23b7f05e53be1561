#pragma once

#include "screen/console.hpp"
#include "screen/program_title.hpp"

namespace talviron {

constexpr int DefaultBannerMs = 1000;

void ShowUsage(Console& console);
void ShowHelp(Console& console);
void ShowBanner(Console& console, int pauseMs);

// The banner's pause: TALVIRON_BANNER_MS when it holds a whole number of
// milliseconds, otherwise one second.
int BannerPauseMs(const char* setting);

}  // namespace talviron
