/*
 * Keeps a grid of cells with a cursor, colour and bell count. Write obeys four control codes and
 * wraps at the right edge. WriteGlyphs stores any byte as a cell and clips there.
 */
#include "screen/screen_model.hpp"

#include <algorithm>
#include <utility>

namespace talviron {

void ScreenModel::Clear() {
    for (auto& row : cells_) row.fill(Cell{' ', colour_});
    column_ = 0;
    row_ = 0;
}

void ScreenModel::MoveCursor(int column, int row) {
    column_ = std::clamp(column, 0, ScreenColumns - 1);
    row_ = std::clamp(row, 0, ScreenRows - 1);
}

// Leaves the column alone; on the last row everything moves up and the top row is lost.
void ScreenModel::LineFeed() {
    if (row_ < ScreenRows - 1) {
        ++row_;
        return;
    }
    std::move(cells_.begin() + 1, cells_.end(), cells_.begin());
    cells_.back().fill(Cell{' ', colour_});
}

void ScreenModel::Write(std::string_view text) {
    for (char ch : text) {
        auto byte = static_cast<std::uint8_t>(ch);
        switch (byte) {
            case 7:
                ++bells_;
                break;
            case 8:
                if (column_ > 0) --column_;
                break;
            case 10:
                LineFeed();
                break;
            case 13:
                column_ = 0;
                break;
            default:
                cells_[row_][column_] = Cell{byte, colour_};
                // Wraps at once, so filling the bottom right cell scrolls the screen.
                if (++column_ == ScreenColumns) {
                    column_ = 0;
                    LineFeed();
                }
        }
    }
}

void ScreenModel::WriteGlyphs(std::string_view bytes) {
    for (char ch : bytes) {
        if (column_ >= ScreenColumns) break;
        cells_[row_][column_++] = Cell{static_cast<std::uint8_t>(ch), colour_};
    }
    // A full row leaves column_ at 80, which Write would use as an index.
    column_ = std::min(column_, ScreenColumns - 1);
}

int ScreenModel::TakeBells() {
    return std::exchange(bells_, 0);
}

}  // namespace talviron
