#pragma once

#include <optional>
#include <string>
#include <vector>

#include "control/program_state.hpp"

namespace talviron {

constexpr const char* ProgramTitle = "TALVIRON v1.2d-Quarnwell";
constexpr int DefaultBannerMs = 1000;

struct CommandLine {
    enum class Action { Edit, Usage, Help, Version, BadOption, Script };
    Action action;
    std::string fileName;  // the whole argument, as typed
    std::string badOption;
};

// Options come first; "--" ends them. Arguments after the file name are ignored.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

void ShowUsage(Console& console);
void ShowHelp(Console& console);
void ShowBanner(Console& console, int pauseMs);

// The banner's pause: TALVIRON_BANNER_MS when it holds a whole number of
// milliseconds, otherwise one second.
int BannerPauseMs(const char* setting);

// The layout the version text selects.
void ChooseLayout(ProgramState& state);

// The highest index whose presence byte is set; 0 when none is.
void CountPlayers(ProgramState& state);

}  // namespace talviron
