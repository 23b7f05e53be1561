/*
 * Drives the shared screen model and turns raw key presses into codes and typed answers. ReadKey
 * takes presses from NextKey and spreads an extended one over two calls, keeping its scan code in
 * pendingScanCode_ between them. ReadAnswer builds a line from those codes and echoes it into the
 * same model the Put calls write to.
 */
#include "screen/console.hpp"

namespace talviron {

void Console::SetMode(DisplayMode mode) {
    mode_ = mode;
    // Clear fills the cells with the current colour, so resetting it afterwards would leave blanks
    // in the old one.
    screen_.ResetColour();
    screen_.Clear();
}

void Console::ClearScreen() {
    screen_.Clear();
}

void Console::PutText(int column, int row, Colour colour, std::string_view text) {
    screen_.MoveCursor(column, row);
    screen_.SetColour(colour);
    screen_.Write(text);
}

void Console::PutGlyphs(int column, int row, Colour colour, std::string_view bytes) {
    screen_.MoveCursor(column, row);
    screen_.SetColour(colour);
    screen_.WriteGlyphs(bytes);
}

int Console::ReadKey() {
    if (pendingScanCode_ >= 0) {
        int scanCode = pendingScanCode_;
        pendingScanCode_ = -1;
        return scanCode;
    }
    for (;;) {
        KeyPress press = NextKey();
        if (press.code == key::Break) throw ProgramEnd{ProgramEnd::Why::Break};
        if (press.code == key::Suspend) {
            Suspend();
            continue;
        }
        if (press.code == key::Extended) pendingScanCode_ = press.scanCode;
        return press.code;
    }
}

std::optional<std::string> Console::ReadAnswer() {
    std::string answer;
    for (;;) {
        WaitForKey();
        int code = ReadKey();
        if (code == key::Extended) {
            // Takes the pending scan code and drops it; otherwise Up's 72 would come back as a
            // plain code and be typed as H.
            ReadKey();
        } else if (code == key::Enter) {
            screen_.Write("\r\n");
            return answer;
        } else if (code == key::Backspace) {
            if (!answer.empty()) {
                answer.pop_back();
                screen_.Write("\b \b");
            }
        } else if (code == key::Escape) {
            // As Escape leaves the field menu and the command prompt's
            // questions: nothing changes.
            for (; !answer.empty(); answer.pop_back()) screen_.Write("\b \b");
            return std::nullopt;
        } else if (code >= 32 && code <= 255 && answer.size() < MaxAnswerLength) {
            char ch = static_cast<char>(code);
            answer.push_back(ch);
            screen_.Write(std::string_view(&ch, 1));
        }
    }
}

}  // namespace talviron
