#include "screen/status_screen.hpp"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "screen/glyphs.hpp"
#include "screen/program_title.hpp"
#include "session/intermission.hpp"
#include "session/row_values.hpp"
#include "session/shown_names.hpp"
#include "session/status_rows.hpp"

namespace talviron {
namespace {

constexpr int HeaderValueColumn = 55;
constexpr std::size_t HeaderValueWidth = ScreenColumns - HeaderValueColumn;

// UTF-8 (of an escaped name) as cells: each character as its code page 437
// byte, "?" for one the PC character set lacks.
std::string ScreenBytes(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        auto lead = static_cast<std::uint8_t>(utf8[i]);
        std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k) {
            c = (c << 6) | (static_cast<std::uint8_t>(utf8[i + k]) & 0x3F);
        }
        i += length;
        if (c >= 0x20 && c < 0x7F) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back(static_cast<char>(ByteOfGlyph(c).value_or('?')));
        }
    }
    return out;
}

// A name as the screen shows it: escaped, and when longer than width, its
// end after "...", the part that tells files apart.
std::string ShownName(const std::string& name, std::size_t width) {
    std::string shown = ScreenBytes(EscapedName(name));
    if (shown.size() <= width) return shown;
    return "..." + shown.substr(shown.size() - (width - 3));
}

struct FixedText {
    int column;
    int row;
    Colour colour;
    const char* text;
};

constexpr FixedText HeaderTexts[] = {
    {0, 0, LightGrey, ProgramTitle}, {49, 0, Green, "File:"},   {50, 1, Green, "Ver:"},
    {44, 2, Green, "Game Desc:"},    {50, 4, Green, "Map:"},    {46, 5, Green, "Episode:"},
    {48, 6, Green, "Skill:"},        {47, 8, Green, "Player:"}, {57, 8, Green, "of"},
};

void DrawFixedTexts(Console& console, const Session& session) {
    for (const FixedText& t : HeaderTexts) console.PutText(t.column, t.row, t.colour, t.text);
    auto headings = StatusHeadings();
    auto heading = headings.begin();
    for (const StatusRow& row : AllStatusRows()) {
        for (; heading != headings.end() && heading->row < row.row; ++heading) {
            console.PutText(0, heading->row, DarkGrey, heading->text);
        }
        if (LayoutHasRow(*session.save.layout, row)) {
            console.PutText(2, row.row, row.labelColour, row.label);
        }
    }
}

// Where the body stands, in the free rows beside the player's values.
void DrawBodyPosition(Console& console, Session& session) {
    if (session.save.layout->body == nullptr) return;
    auto at = ReadBodyPosition(session.save, session.current);
    auto text = [&](auto format, auto value) { return at ? format(value) : std::string("?"); };
    const std::pair<const char*, std::string> rows[] = {
        {"X:", text(MapUnitsText, at ? at->x : 0)},
        {"Y:", text(MapUnitsText, at ? at->y : 0)},
        {"Z:", text(MapUnitsText, at ? at->z : 0)},
        {"Angle:", text(DegreesText, at ? at->angle : 0u)},
    };
    int row = 10;
    for (const auto& [label, value] : rows) {
        console.PutText(HeaderValueColumn - 1 - static_cast<int>(std::string_view(label).size()),
                        row, Green, label);
        console.PutText(HeaderValueColumn, row++, LightGreen, value);
    }
}

// What the intermission would show, in the free rows below the position.
void DrawTallies(Console& console, Session& session) {
    int row = 15;
    for (const Tally& tally : IntermissionTallies(session)) {
        std::string label = tally.label + ":";
        console.PutText(HeaderValueColumn - 1 - static_cast<int>(label.size()), row, Green, label);
        console.PutText(HeaderValueColumn, row++, LightGreen, tally.value);
    }
}

void DrawHeaderValues(Console& console, Session& session) {
    auto put = [&](int row, const std::string& text, int column = HeaderValueColumn) {
        console.PutText(column, row, LightGreen, text);
    };
    // Columns 55-79 of its row, never the rows below.
    console.PutGlyphs(HeaderValueColumn, 0, LightGreen,
                      ShownName(session.fileName, ScreenColumns - HeaderValueColumn));
    // The savegame's own texts: every byte a glyph, within the row.
    auto glyphs = [&](int row, const std::string& bytes) {
        console.PutGlyphs(HeaderValueColumn, row, LightGreen, bytes);
    };
    glyphs(2, ReadTextField(session, FieldId::Description));
    // The format beside the version, both within the row.
    std::string format = std::string(" (") + session.save.layout->name + ")";
    std::string version = VersionText(session);
    version = version.substr(0, std::min(version.find('\0'), HeaderValueWidth - format.size()));
    glyphs(1, version);
    put(1, format, HeaderValueColumn + static_cast<int>(version.size()));
    if (std::vector<std::string> wads = WadNames(session.save); !wads.empty()) {
        std::string list;
        for (const std::string& wad : wads) list += (list.empty() ? "" : " ") + wad;
        console.PutText(50, 3, Green, "WAD:");
        glyphs(3, list.substr(0, HeaderValueWidth));
    }
    put(5, EpisodeText(session));
    put(4, MapText(session));
    put(6, SkillText(session));
    put(8, std::to_string(CurrentPlayer(session) + 1));
    put(8, std::to_string(session.lastPlayer + 1), 60);
    DrawBodyPosition(console, session);
    DrawTallies(console, session);
}

void DrawPlayerValues(Console& console, Session& session) {
    for (const StatusRow& row : AllStatusRows()) {
        if (!LayoutHasRow(*session.save.layout, row)) continue;
        // The cheat field is read once per row, as each row stands for itself.
        console.PutText(ValueColumn, row.row, row.valueColour,
                        RowValueText(ReadRowValue(session, row)));
    }
}

// One row: a long file name gives way to the reason, keeping its end.
std::string FitFailure(const std::string& failure, const std::string& path) {
    constexpr std::size_t Width = ScreenColumns - 1;
    if (failure.size() <= Width || failure.compare(0, path.size(), path) != 0) return failure;
    std::string reason = failure.substr(path.size());
    if (reason.size() + 4 > Width) return failure;
    std::size_t keep = Width - reason.size() - 3;
    return "..." + path.substr(path.size() - keep) + reason;
}

// A failure of the file comes first; then what the last command has to say;
// then a version the program does not know.
void DrawNotice(Console& console, Session& session) {
    SaveFile& file = session.save.file;
    // Notices hold the file's name: escaped, as everywhere it is shown.
    const std::string path = ScreenBytes(EscapedName(file.Path()));
    auto failure = file.TakeFailure();
    if (failure) failure = FitFailure(ScreenBytes(EscapedName(*failure)), path);
    auto notice = std::exchange(session.notice, std::nullopt);
    if (notice) notice = FitFailure(ScreenBytes(EscapedName(*notice)), path);
    // Row 46, and onto row 47 where it must, broken after a blank.
    auto put = [&](Colour colour, const std::string& text) {
        constexpr std::size_t Width = ScreenColumns - 1;
        std::size_t first = text.size();
        if (first > Width) {
            std::size_t blank = text.rfind(' ', Width);
            first = blank == std::string::npos || blank == 0 ? Width : blank + 1;
        }
        console.PutGlyphs(0, NoticeRow, colour, text.substr(0, first));
        if (first < text.size()) {
            console.PutGlyphs(0, NoticeRow + 1, colour, text.substr(first, Width));
        }
    };
    if (failure) {
        put(LightRed, *failure);
    } else if (notice) {
        put(Yellow, *notice);
    } else if (session.save.readOnly) {
        put(Yellow, *session.save.readOnly);
    }
}

}  // namespace

void DrawStatusScreen(Console& console, Session& session) {
    // What the last command wrote is on the disk before the screen shows it.
    // A failed flush is kept as the file's failure: row 46 shows it.
    static_cast<void>(session.save.file.Flush());
    // One command, and one descriptor, for all the redraw's reads, the
    // layout checked first.
    SessionCommand command(session, false);
    console.ClearScreen();
    DrawFixedTexts(console, session);
    DrawHeaderValues(console, session);
    DrawPlayerValues(console, session);
    DrawNotice(console, session);
}

}  // namespace talviron
