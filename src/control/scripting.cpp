#include "control/scripting.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <ostream>
#include <set>

#include "control/program.hpp"
#include "control/program_state.hpp"
#include "control/startup.hpp"
#include "editing/answers.hpp"
#include "editing/field_editors.hpp"
#include "editing/max_values.hpp"
#include "screen/glyphs.hpp"
#include "screen/memory_console.hpp"
#include "screen/row_values.hpp"

namespace talviron {
namespace {

enum class Mode { None, Print, Json, Edit };

struct Step {
    bool max = false;
    std::string argument;  // FIELD=ANSWER as given
    std::string field;
    std::string answer;
};

struct Request {
    Mode mode = Mode::None;
    std::vector<Step> steps;
    std::optional<std::string> player;  // as given: checked against the save
    std::optional<std::string> fileName;
};

struct UsageError {
    std::string message;
};

struct ScriptError {
    std::string message;
};

void SetMode(Request& request, Mode mode) {
    if (request.mode != Mode::None && request.mode != mode) {
        throw UsageError{"--print, --json and --set/--max go one at a time"};
    }
    request.mode = mode;
}

Request Parse(const std::vector<std::string>& arguments) {
    Request request;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            if (request.fileName) throw UsageError{"one FILE only, not also " + argument};
            request.fileName = argument;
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
            SetMode(request, Mode::Print);
        } else if (name == "--json") {
            SetMode(request, Mode::Json);
        } else if (name == "--max") {
            SetMode(request, Mode::Edit);
            request.steps.push_back({true, "--max", {}, {}});
        } else if (name == "--set") {
            std::string edit = value();
            std::size_t at = edit.find('=');
            if (at == std::string::npos || at == 0) {
                throw UsageError{"--set needs FIELD=ANSWER, not \"" + edit + "\""};
            }
            SetMode(request, Mode::Edit);
            request.steps.push_back({false, edit, edit.substr(0, at), edit.substr(at + 1)});
        } else if (name == "--player") {
            std::string player = value();
            if (player.empty() || player.size() > 9 ||
                !std::all_of(player.begin(), player.end(),
                             [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
                throw UsageError{"--player needs a player number, not \"" + player + "\""};
            }
            request.player = player;
        } else {
            throw UsageError{"unknown option " + argument};
        }
    }
    if (request.mode == Mode::None) {
        throw UsageError{"--player goes with --print, --json, --set or --max"};
    }
    if (!request.fileName) throw UsageError{"no FILE given"};
    return request;
}

// Names and text.

std::string LabelOf(const StatusRow& row) {
    std::string_view label = row.label;
    while (!label.empty() && (label.back() == ' ' || label.back() == ':')) label.remove_suffix(1);
    while (!label.empty() && label.front() == ' ') label.remove_prefix(1);
    return std::string(label);
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// A text of the savegame up to its zero byte.
std::string_view UpToZero(const std::string& text) {
    return std::string_view(text).substr(0, text.find('\0'));
}

bool IsPlainAscii(std::uint8_t byte) {
    return byte >= 0x20 && byte < 0x7F;
}

// As the screen shows it: control bytes and bytes from 0x80 up as their PC
// glyphs, so no byte of the savegame reaches the terminal as a control.
std::string AsGlyphs(std::string_view bytes) {
    std::string out;
    for (char ch : bytes) {
        auto byte = static_cast<std::uint8_t>(ch);
        if (IsPlainAscii(byte)) {
            out.push_back(ch);
        } else {
            AppendUtf8(out, GlyphOf(byte));
        }
    }
    return out;
}

void AppendUnicodeEscape(std::string& out, char32_t c) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(c));
    out += buffer;
}

bool IsValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        auto byte = static_cast<std::uint8_t>(text[i]);
        std::size_t length = byte < 0x80         ? 1
                             : (byte >> 5) == 6  ? 2
                             : (byte >> 4) == 14 ? 3
                             : (byte >> 3) == 30 ? 4
                                                 : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<std::uint8_t>(text[i + k]) & 0xC0) != 0x80) return false;
        }
        i += length;
    }
    return true;
}

// A savegame text as a JSON string of ASCII only: every byte that is not
// printable ASCII is the \u escape of its PC glyph.
std::string JsonSavegameText(std::string_view bytes) {
    std::string out = "\"";
    for (char ch : bytes) {
        auto byte = static_cast<std::uint8_t>(ch);
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (IsPlainAscii(byte)) {
            out += ch;
        } else {
            AppendUnicodeEscape(out, GlyphOf(byte));
        }
    }
    return out + "\"";
}

// The file name as given: controls escaped as \u00XX; other bytes kept when
// the name is UTF-8, else read as Latin-1, so the output is always valid JSON.
std::string JsonFileName(std::string_view name) {
    const bool utf8 = IsValidUtf8(name);
    std::string out = "\"";
    for (char ch : name) {
        auto byte = static_cast<std::uint8_t>(ch);
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (byte < 0x20 || byte == 0x7F || (byte >= 0x80 && !utf8)) {
            AppendUnicodeEscape(out, byte);
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

// Values.

bool IsHeaderRow(const Layout& layout, const StatusRow& row) {
    const Field* field = FindField(layout, row.field);
    return field != nullptr && field->scope == Scope::Header;
}

std::string RowJson(const StatusRow& row, const RowValue& v) {
    if (!v.ok) return "null";
    if (row.shown != Shown::Number) return v.value != 0 ? "true" : "false";
    return std::to_string(v.value);
}

// The rows of a player's part of the screen that the layout has, top to bottom.
std::vector<const StatusRow*> PlayerRows(const Layout& layout) {
    std::vector<const StatusRow*> rows;
    for (const StatusRow& row : AllStatusRows()) {
        if (FindStatusRow(layout, row.row) && !IsHeaderRow(layout, row)) rows.push_back(&row);
    }
    return rows;
}

// The players whose presence byte is set; player 1 when none is, as the
// editor shows then.
std::vector<int> PlayersInSave(const ProgramState& state) {
    std::vector<int> players;
    for (int p = 0; p < MaxPlayers; ++p) {
        if (IsPresent(state, p)) players.push_back(p);
    }
    if (players.empty()) players.push_back(0);
    return players;
}

void SelectPlayer(ProgramState& state, int player) {
    state.currentPlayer = static_cast<std::int16_t>(player);
    state.recordSlot = RecordSlot(state.file, *state.layout, player);
}

std::string PlayerList(const std::vector<int>& players) {
    std::string list;
    for (int p : players) list += (list.empty() ? "" : ", ") + std::to_string(p + 1);
    return list;
}

// The players to show or edit: the one of --player, or every one in the save.
std::vector<int> ChosenPlayers(const ProgramState& state, const Request& request) {
    std::vector<int> players = PlayersInSave(state);
    if (!request.player) return players;
    const std::string& given = *request.player;
    int wanted = std::stoi(given) - 1;
    if (std::find(players.begin(), players.end(), wanted) == players.end()) {
        throw ScriptError{"player " + given + " is not in this savegame (it has player" +
                          (players.size() > 1 ? "s " : " ") + PlayerList(players) + ")"};
    }
    return {wanted};
}

std::string HeaderText(ProgramState& state, FieldId id) {
    return std::string(UpToZero(ReadTextField(state, id)));
}

std::string NumberJson(const NumberRead& read) {
    return read.ok ? std::to_string(read.value) : "null";
}

// The three uses.

void Print(ProgramState& state, const std::vector<int>& players, std::ostream& out) {
    out << "File: " << state.fileName << '\n'
        << "Ver: " << AsGlyphs(HeaderText(state, FieldId::Version)) << '\n'
        << "Game Desc: " << AsGlyphs(HeaderText(state, FieldId::Description)) << '\n'
        << "Map: " << ReadNumberField(state, FieldId::Map).text << '\n'
        << "Episode: " << EpisodeText(state) << '\n'
        << "Skill: " << SkillText(state) << '\n';
    for (int player : players) {
        SelectPlayer(state, player);
        out << "Player: " << player + 1 << " of " << state.lastPlayer + 1 << '\n';
        for (const StatusRow* row : PlayerRows(*state.layout)) {
            out << LabelOf(*row) << ": " << RowValueText(*row, ReadRowValue(state, *row)) << '\n';
        }
    }
}

void PrintJson(ProgramState& state, const std::vector<int>& players, std::ostream& out) {
    out << "{\n"
        << "  \"file\": " << JsonFileName(state.fileName) << ",\n"
        << "  \"layout\": \"" << state.layout->name << "\",\n"
        << "  \"version\": " << JsonSavegameText(HeaderText(state, FieldId::Version)) << ",\n"
        << "  \"description\": " << JsonSavegameText(HeaderText(state, FieldId::Description))
        << ",\n"
        << "  \"map\": " << NumberJson(ReadNumberField(state, FieldId::Map)) << ",\n"
        << "  \"episode\": " << NumberJson(ReadNumberField(state, FieldId::Episode)) << ",\n"
        << "  \"skill\": " << NumberJson(ReadNumberField(state, FieldId::Skill)) << ",\n"
        << "  \"last-player\": " << state.lastPlayer + 1 << ",\n"
        << "  \"players\": [";
    const char* playerSeparator = "\n";
    for (int player : players) {
        SelectPlayer(state, player);
        out << playerSeparator << "    {\n      \"player\": " << player + 1;
        for (const StatusRow* row : PlayerRows(*state.layout)) {
            RowValue v = ReadRowValue(state, *row);
            out << ",\n      \"" << FieldName(*row) << "\": " << RowJson(*row, v);
            if (row->field == FieldId::Health && state.layout->hasBodies) {
                out << ",\n      \"body-health\": " << (v.body ? std::to_string(*v.body) : "null");
            }
        }
        out << "\n    }";
        playerSeparator = ",\n";
    }
    out << "\n  ]\n}\n";
}

// The row named on the command line: its whole name, or the first words of
// exactly one name ("bfg" for bfg-9000), in any letter case.
const StatusRow& NamedRow(const std::string& given) {
    const std::string name = Lower(given);
    std::vector<const StatusRow*> matches;
    for (const StatusRow& row : AllStatusRows()) {
        std::string full = FieldName(row);
        if (full == name) return row;
        if (full.starts_with(name + "-")) matches.push_back(&row);
    }
    if (matches.size() == 1) return *matches.front();
    std::string message;
    if (matches.empty()) {
        message = "no field named \"";
        message += given;
        message += "\"; the fields are:";
        for (const StatusRow& row : AllStatusRows()) message += " " + FieldName(row);
    } else {
        message = "\"" + given + "\" could be ";
        for (std::size_t i = 0; i < matches.size(); ++i) {
            message += (i == 0                    ? ""
                        : i + 1 == matches.size() ? " or "
                                                  : ", ") +
                       FieldName(*matches[i]);
        }
    }
    throw ScriptError{message};
}

std::string AnswerHint(const PromptKind& prompt) {
    if (prompt.yesNo) return "Y, yes, N or no";
    return "a number 0-" + std::to_string(prompt.maximum) +
           (prompt.maximum > 255 ? ", $ and hex digits, or MAX" : ", or MAX");
}

struct CheckedStep {
    const Step* step;
    const StatusRow* row = nullptr;
    Answer answer = Answer::Empty();
};

// Every --set is checked before anything is written.
std::vector<CheckedStep> CheckSteps(const ProgramState& state, const Request& request,
                                    std::ostream& err) {
    std::vector<CheckedStep> checked;
    for (const Step& step : request.steps) {
        CheckedStep c{&step};
        if (!step.max) {
            c.row = &NamedRow(step.field);
            if (!FindStatusRow(*state.layout, c.row->row)) {
                throw ScriptError{"--set " + step.argument + ": the " + state.layout->name +
                                  " layout has no " + LabelOf(*c.row)};
            }
            const PromptKind& prompt = PromptFor(c.row->editor);
            c.answer = ReadAnswerFor(prompt, step.answer);
            if (c.answer.kind == Answer::Kind::NotUnderstood) {
                throw ScriptError{"--set " + step.argument + ": answer not understood (" +
                                  AnswerHint(prompt) + ")"};
            }
            if (c.answer.kind == Answer::Kind::Empty) {
                err << "talviron: --set " << step.argument << ": an empty answer changes nothing\n";
            }
        }
        checked.push_back(c);
    }
    return checked;
}

// The cheat editor rebuilds the field from the three flags as last shown;
// here they are taken from the file just before the edit. False when the
// field could not be read.
bool TakeCheatFlags(ProgramState& state) {
    auto address = AddressOf(state, FieldId::Cheats);
    if (!address) return false;
    NumberRead bits = ReadField24(state.file, *address);
    state.noClipOn = (bits.value & 1) != 0;
    state.godModeOn = (bits.value & 2) != 0;
    state.slowMotionOn = (bits.value & 4) != 0;
    return bits.ok;
}

std::vector<std::string> RowTexts(ProgramState& state) {
    std::vector<std::string> texts;
    for (const StatusRow& row : AllStatusRows()) {
        texts.push_back(FindStatusRow(*state.layout, row.row)
                            ? RowValueText(row, ReadRowValue(state, row))
                            : "");
    }
    return texts;
}

int Edit(ProgramState& state, const Request& request, int player, std::ostream& out,
         std::ostream& err) {
    std::vector<CheckedStep> steps = CheckSteps(state, request, err);
    SelectPlayer(state, player);
    const std::vector<std::string> before = RowTexts(state);
    if (auto failure = state.file.TakeFailure()) throw ScriptError{*failure + " (nothing written)"};

    std::set<int> named;  // rows to report even when they keep their value
    for (const CheckedStep& c : steps) {
        if (c.step->max) {
            MaxValues(state);
        } else if (c.answer.kind == Answer::Kind::Value) {
            if (c.row->editor == Editor::CheatBit && !TakeCheatFlags(state)) continue;
            ApplyAnswer(state, *c.row, c.answer.value);
            named.insert(c.row->row);
        }
    }

    state.file.Flush();
    const std::vector<std::string> after = RowTexts(state);
    auto rows = AllStatusRows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (before[i] != after[i] || named.contains(rows[i].row)) {
            out << LabelOf(rows[i]) << ": " << before[i] << " -> " << after[i] << '\n';
        }
    }
    if (state.notice) err << "talviron: " << *state.notice << '\n';
    if (auto failure = state.file.TakeFailure()) {
        err << "talviron: " << *failure << '\n';
        return exit_status::CannotOpen;
    }
    return exit_status::Normal;
}

}  // namespace

bool IsScriptingOption(std::string_view argument) {
    std::string_view name = argument.substr(0, argument.find('='));
    return name == "--print" || name == "--json" || name == "--set" || name == "--max" ||
           name == "--player";
}

std::string FieldName(const StatusRow& row) {
    std::string name;
    for (char c : Lower(LabelOf(row))) {
        if (c != ' ') {
            name.push_back(c);
        } else if (!name.empty() && name.back() != '-') {
            name.push_back('-');
        }
    }
    return name;
}

int RunScripting(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                 const FileOps& fileOps) {
    Request request;
    try {
        request = Parse(arguments);
    } catch (const UsageError& error) {
        err << "talviron: " << error.message << " (try --help)\n";
        return exit_status::Usage;
    }

    // --print and --json only read: a file without write permission will do.
    SaveFile file(*request.fileName, fileOps,
                  request.mode == Mode::Edit ? OpenMode::ReadWrite : OpenMode::ReadOnly);
    if (auto reason = file.CheckOpenable()) {
        err << "talviron: cannot open " << *request.fileName << ": " << *reason << '\n';
        return exit_status::CannotOpen;
    }
    // The state wants a console; nothing is drawn on it.
    MemoryConsole console;
    ProgramState state{.console = console, .file = file, .fileName = *request.fileName};
    try {
        ChooseLayout(state);
        CountPlayers(state);
        if (state.versionUnrecognised) {
            err << "talviron: " << state.fileName
                << ": unrecognised savegame version: showing the classic layout\n";
        }
        std::vector<int> players = ChosenPlayers(state, request);
        if (request.mode == Mode::Edit) return Edit(state, request, players.front(), out, err);
        if (request.mode == Mode::Print) {
            Print(state, players, out);
        } else {
            PrintJson(state, players, out);
        }
    } catch (const ScriptError& error) {
        err << "talviron: " << error.message << '\n';
        return exit_status::CannotOpen;
    }
    if (auto failure = file.TakeFailure()) {
        err << "talviron: " << *failure << '\n';
        return exit_status::CannotOpen;
    }
    return exit_status::Normal;
}

}  // namespace talviron
