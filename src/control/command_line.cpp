#include "control/command_line.hpp"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace talviron {
namespace {

bool IsScriptingOption(std::string_view argument) {
    std::string_view name = argument.substr(0, argument.find('='));
    return name == "--print" || name == "--json" || name == "--set" || name == "--max" ||
           name == "--player" || name == "--wad";
}

bool IsOption(const std::string& argument) {
    return argument.size() > 1 && argument[0] == '-';
}

void SetMode(Request& request, Request::Mode mode) {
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
    std::optional<std::string> fileName;
    for (std::size_t i = first; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (optionsEnded || !IsOption(argument)) {
            if (fileName) throw UsageError{"one FILE only, not also " + argument};
            fileName = argument;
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
        if ((name == "--print" || name == "--json" || name == "--max") && inlineValue) {
            throw UsageError{name + " takes no value"};
        }
        if (name == "--print") {
            SetMode(request, Request::Mode::Print);
        } else if (name == "--json") {
            SetMode(request, Request::Mode::Json);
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
    if (!IsScriptingMode(request.mode)) {
        throw UsageError{
            std::string(request.player || request.wads.empty() ? "--player" : "--wad") +
            " goes with --print, --json, --set or --max"};
    }
    if (!fileName) throw UsageError{"no FILE given"};
    request.fileName = *fileName;
    return request;
}

bool IsScriptingMode(Request::Mode mode) {
    return mode == Request::Mode::Print || mode == Request::Mode::Json ||
           mode == Request::Mode::Edit;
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
        if (IsScriptingOption(argument)) return ParseScriptingRequest(arguments, i);
        if (IsOption(argument)) throw UsageError{"unknown option " + argument};
        return {.mode = Request::Mode::FullScreen, .fileName = argument};
    }
    return {.mode = Request::Mode::Usage};
}

}  // namespace talviron
