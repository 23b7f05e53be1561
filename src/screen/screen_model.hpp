#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "session/colours.hpp"

namespace talviron {

constexpr int ScreenColumns = 80;
constexpr int ScreenRows = 50;

struct Cell {
    std::uint8_t glyph = ' ';  // a byte of the PC character set
    Colour colour = StartupColour;
    bool operator==(const Cell&) const = default;
};

// The 80x50 text screen: cells, cursor and current colour, with the rules by
// which text is placed. Both consoles draw through it, so the rules live once.
class ScreenModel {
  public:
    ScreenModel() { Clear(); }

    // Blanks in the current colour; cursor to (0, 0).
    void Clear();
    void MoveCursor(int column, int row);
    void SetColour(Colour colour) { colour_ = colour; }
    void ResetColour() { colour_ = StartupColour; }

    // Writes at the cursor. Byte 7 rings the bell and takes no cell; 8 moves
    // left (not past column 0); 10 moves down; 13 moves to column 0; every
    // other byte, 0 included, fills a cell. Past column 79 the cursor wraps
    // to the next row; moving down from row 49 scrolls the screen up.
    void Write(std::string_view text);

    // Writes bytes of the savegame at the cursor: every byte, 7, 8, 10 and
    // 13 included, fills a cell with its glyph, and none moves the cursor
    // elsewhere, rings or scrolls. What passes column 79 is not shown: a
    // savegame's text never reaches the rows below it.
    void WriteGlyphs(std::string_view bytes);

    const Cell& At(int column, int row) const { return cells_[row][column]; }
    int CursorColumn() const { return column_; }
    int CursorRow() const { return row_; }
    Colour CurrentColour() const { return colour_; }

    // Bells rung since the last call.
    int TakeBells();

  private:
    void LineFeed();

    std::array<std::array<Cell, ScreenColumns>, ScreenRows> cells_;
    int column_ = 0;
    int row_ = 0;
    Colour colour_ = StartupColour;
    int bells_ = 0;
};

}  // namespace talviron
