#include "control/command_line.hpp"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>

#include "control/save_diff.hpp"

namespace talviron {
namespace {

bool IsScriptingOption(std::string_view argument) {
    std::string_view name = argument.substr(0, argument.find('='));
    return name == "--print" || name == "--json" || name == "--set" || name == "--max" ||
           name == "--player" || name == "--check" || name == "--list" || name == "--dry-run" ||
           name == "--wad" || name == "--strict";
}

bool IsOption(const std::string& argument) {
    return argument.size() > 1 && argument[0] == '-';
}

void SetMode(Request& request, Request::Mode mode) {
    // --check --json: the check's report as JSON.
    using M = Request::Mode;
    if ((request.mode == M::Check && mode == M::Json) ||
        (request.mode == M::Json && mode == M::Check)) {
        request.mode = M::Check;
        request.checkJson = true;
        return;
    }
    if (IsScriptingMode(request.mode) && request.mode != mode) {
        throw UsageError{"--print, --json and --set/--max go one at a time"};
    }
    request.mode = mode;
}

bool IsPlayerNumber(const std::string& text) {
    return !text.empty() && text.size() <= 9 && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
}

}  // namespace

Request ParseScriptingRequest(const std::vector<std::string>& arguments, std::size_t first) {
    Request request;
    request.mode = Request::Mode::Usage;
    bool optionsEnded = false;
    std::vector<std::string> fileNames;
    for (std::size_t i = first; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (optionsEnded || !IsOption(argument)) {
            fileNames.push_back(argument);
            continue;
        }
        // --option=value and --option value are the same.
        std::size_t equals = argument.find('=');
        std::string name = argument.substr(0, equals);
        std::optional<std::string> inlineValue;
        if (equals != std::string::npos) inlineValue = argument.substr(equals + 1);
        auto value = [&]() -> std::string {
            if (inlineValue) return *inlineValue;
            if (i + 1 >= arguments.size()) throw UsageError{name + " needs a value"};
            return arguments[++i];
        };
        if ((name == "--print" || name == "--json" || name == "--max" || name == "--check" ||
             name == "--list" || name == "--dry-run" || name == "--strict") &&
            inlineValue) {
            throw UsageError{name + " takes no value"};
        }
        if (name == "--print") {
            SetMode(request, Request::Mode::Print);
        } else if (name == "--json") {
            SetMode(request, Request::Mode::Json);
        } else if (name == "--check") {
            SetMode(request, Request::Mode::Check);
        } else if (name == "--list") {
            SetMode(request, Request::Mode::List);
        } else if (name == "--max") {
            SetMode(request, Request::Mode::Edit);
            request.steps.push_back({.max = true, .argument = "--max"});
        } else if (name == "--set") {
            std::string edit = value();
            std::size_t at = edit.find('=');
            if (at == std::string::npos || at == 0) {
                throw UsageError{"--set needs FIELD=ANSWER, not \"" + edit + "\""};
            }
            SetMode(request, Request::Mode::Edit);
            request.steps.push_back(
                {.argument = edit, .field = edit.substr(0, at), .answer = edit.substr(at + 1)});
        } else if (name == "--dry-run") {
            request.dryRun = true;
        } else if (name == "--strict") {
            request.strict = true;
        } else if (name == "--player") {
            std::string player = value();
            if (!IsPlayerNumber(player)) {
                throw UsageError{"--player needs a player number, not \"" + player + "\""};
            }
            request.player = player;
        } else if (name == "--wad") {
            std::string wad = value();
            if (wad.empty()) throw UsageError{"--wad needs a WAD file"};
            request.wads.push_back(wad);
        } else {
            throw UsageError{"unknown option " + argument};
        }
    }
    if (request.dryRun && request.mode != Request::Mode::Edit) {
        throw UsageError{"--dry-run goes with --set or --max"};
    }
    if (request.strict && request.mode != Request::Mode::Check) {
        throw UsageError{"--strict goes with --check"};
    }
    if (!IsScriptingMode(request.mode)) {
        throw UsageError{
            std::string(request.player || request.wads.empty() ? "--player" : "--wad") +
            " goes with --print, --json, --set or --max"};
    }
    if (request.mode == Request::Mode::Edit && fileNames.size() > 1) {
        throw UsageError{"one FILE only, not also " + fileNames[1]};
    }
    if ((request.mode == Request::Mode::List || request.mode == Request::Mode::Check) &&
        request.player) {
        throw UsageError{"--player goes with --print, --json, --set or --max"};
    }
    if (fileNames.empty() && request.mode != Request::Mode::List) {
        throw UsageError{"no FILE given"};
    }
    if (!fileNames.empty()) request.fileName = fileNames.front();
    request.fileNames = std::move(fileNames);
    return request;
}

bool IsScriptingMode(Request::Mode mode) {
    return mode == Request::Mode::Print || mode == Request::Mode::Json ||
           mode == Request::Mode::Edit || mode == Request::Mode::Check ||
           mode == Request::Mode::List;
}

Request ParseRequest(const std::vector<std::string>& arguments) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--") {
            if (i + 1 < arguments.size()) {
                return {.mode = Request::Mode::FullScreen, .fileName = arguments[i + 1]};
            }
            break;
        }
        if (argument == "--help" || argument == "-h") return {.mode = Request::Mode::Help};
        if (argument == "--version") return {.mode = Request::Mode::Version};
        if (argument == "--diff") return ParseDiffRequest(arguments, i + 1);
        if (IsScriptingOption(argument)) return ParseScriptingRequest(arguments, i);
        if (IsOption(argument)) throw UsageError{"unknown option " + argument};
        return {.mode = Request::Mode::FullScreen, .fileName = argument};
    }
    return {.mode = Request::Mode::Usage};
}

}  // namespace talviron
