#pragma once

// Every command-line option, once: its name, its argument, the modes it goes
// with and its help text. The parser reads the command line through it,
// --help prints it, and the tests hold the manual page, the README and the
// bash completion to it. A new option is one row here.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "control/command_line.hpp"

namespace talviron {

// A set of modes, one bit each.
using ModeSet = std::uint32_t;

constexpr ModeSet ModesOf(std::initializer_list<Request::Mode> modes) {
    ModeSet set = 0;
    for (Request::Mode mode : modes) set |= ModeSet{1} << static_cast<unsigned>(mode);
    return set;
}

constexpr bool HasMode(ModeSet set, Request::Mode mode) {
    return (set & ModesOf({mode})) != 0;
}

enum class OptionGroup {
    General,    // --help, --version, --: with or without the full screen
    Scripting,  // the options that work without the full screen
};

struct OptionRow {
    std::string_view name;     // "--set"
    std::string_view alias{};  // another name for it ("-h"), or empty
    // The option's own value ("FIELD=ANSWER"), given as --name VALUE or
    // --name=VALUE; empty when it takes none.
    std::string_view argument{};
    // The mode it chooses; Usage when it chooses none and only modifies one.
    Request::Mode mode = Request::Mode::Usage;
    // The modes it may be given in (for a mode's own option, its mode and
    // those it modifies: --json in --check).
    ModeSet goesWith = 0;
    // For a mode's own option: the files it takes, and how --help and the
    // synopsis name them ("FILE...", "A B", "[DIR...]").
    std::size_t minFiles = 0;
    std::size_t maxFiles = 0;
    std::string_view files{};
    OptionGroup group = OptionGroup::Scripting;
    // --help's text beside it, lines split by '\n' (no default: every row has one).
    std::string_view help;
    // What it does to the request, given its value (empty without argument);
    // throws UsageError for a value it cannot take. Null: nothing beyond its mode.
    void (*apply)(Request& request, const std::string& value) = nullptr;
    // Shown at once, whatever else the command line holds (--help, --version).
    bool alone = false;
    // "--": what follows is file names.
    bool endsOptions = false;
};

// The table, in --help's order.
std::span<const OptionRow> OptionTable();

// The row named NAME (its name or alias, without "=VALUE"), or null.
const OptionRow* FindOption(std::string_view name);

// The options that choose one of MODES, as a reader would list them:
// "--print, --json, --set or --max" ("..., or the full screen" with it).
std::string OptionsForModes(ModeSet modes);

// How --help shows the option: "--set FIELD=ANSWER", "--check FILE...".
std::string OptionUsage(const OptionRow& row);

}  // namespace talviron
