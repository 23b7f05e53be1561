#pragma once

// What the program needs of a text console. Two consoles implement it: the
// real terminal and an in-memory screen with scripted keys. Both place text
// through one ScreenModel.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "screen/screen_model.hpp"
#include "session/colours.hpp"

namespace talviron {

enum class DisplayMode { Start, FullScreen, Exit };

// Key codes the program acts on. An extended key reads as 0, then its scan code.
namespace key {
constexpr int Extended = 0;
constexpr int Break = 3;  // Ctrl-C
constexpr int Backspace = 8;
constexpr int Enter = 13;
constexpr int Suspend = 26;  // Ctrl-Z
constexpr int Escape = 27;
constexpr int Space = 32;
}  // namespace key

namespace scan {
constexpr int Home = 71;
constexpr int Up = 72;
constexpr int PageUp = 73;
constexpr int Left = 75;
constexpr int Right = 77;
constexpr int End = 79;
constexpr int Down = 80;
constexpr int PageDown = 81;
constexpr int Insert = 82;
constexpr int Delete = 83;
constexpr int F1 = 59;
constexpr int F10 = 68;
constexpr int F11 = 133;
constexpr int F12 = 134;
constexpr int Unknown = 255;  // Ctrl and Alt combinations, unknown sequences
}  // namespace scan

struct KeyPress {
    int code;      // character code, or key::Extended
    int scanCode;  // for extended keys
};

// Thrown from a key wait to end the program at once. RunProgram catches it
// and ends as asked; anything else catching std::exception must let it pass.
struct ProgramEnd : std::exception {
    enum class Why { Quit, Break, Signal };
    explicit ProgramEnd(Why reason, int bySignal = 0, bool shown = false)
        : why(reason), signal(bySignal), breakShown(shown) {}
    const char* what() const noexcept override { return "the program was ended"; }
    Why why;
    int signal = 0;
    bool breakShown = false;  // the terminal has shown the Ctrl-C as ^C itself
};

// Raised when the full screen cannot begin (no terminal).
struct ConsoleUnavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

constexpr std::size_t MaxAnswerLength = 126;

class Console {
  public:
    virtual ~Console() = default;

    // Switching modes clears the screen, homes the cursor and resets the colour.
    virtual void SetMode(DisplayMode mode);
    void ClearScreen();
    void PutText(int column, int row, Colour colour, std::string_view text);
    // Bytes of the savegame (ScreenModel::WriteGlyphs): shown, never obeyed.
    void PutGlyphs(int column, int row, Colour colour, std::string_view bytes);
    virtual void SetCursorShape() = 0;
    // Writes a line at the cursor outside the full screen (messages before
    // and after it).
    virtual void WriteLine(std::string_view text) = 0;
    virtual void Delay(int milliseconds) = 0;
    void Bell() { screen_.Write("\a"); }

    // Blocks until a key can be read.
    virtual void WaitForKey() = 0;
    virtual bool KeyWaiting() = 0;
    // One key, not echoed; an extended key gives 0, then its scan code.
    int ReadKey();
    // One line typed at the cursor, echoed in the current colour, without
    // the Enter; null when Escape leaves the prompt (its echo is erased).
    std::optional<std::string> ReadAnswer();

    const ScreenModel& Screen() const { return screen_; }
    DisplayMode Mode() const { return mode_; }

  protected:
    // The next key from the keyboard, blocking.
    virtual KeyPress NextKey() = 0;
    // Ctrl-Z: give the terminal back and stop until continued.
    virtual void Suspend() = 0;

    ScreenModel screen_;
    DisplayMode mode_ = DisplayMode::Start;

  private:
    int pendingScanCode_ = -1;
};

}  // namespace talviron
