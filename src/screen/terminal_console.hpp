#pragma once

#include <array>
#include <optional>

#include "screen/console.hpp"

namespace talviron {

// The real terminal, drawn with ncurses: full-screen mode is the alternate
// screen, and the exit mode gives back the normal screen as the user had it.
class TerminalConsole : public Console {
  public:
    TerminalConsole();
    ~TerminalConsole() override;
    TerminalConsole(const TerminalConsole&) = delete;
    TerminalConsole& operator=(const TerminalConsole&) = delete;

    void SetMode(DisplayMode mode) override;
    void SetCursorShape() override;
    void WriteLine(std::string_view text) override;
    void Delay(int milliseconds) override;
    void WaitForKey() override;
    bool KeyWaiting() override;

  protected:
    KeyPress NextKey() override;
    void Suspend() override;

  private:
    void StartCurses();
    void EndCurses();
    void Render();
    void RenderTooSmall();
    bool TooSmall() const;
    void Resize();
    std::optional<KeyPress> TryDecodeKey();
    void TakeSignals();
    void HandleSignal(int signal);
    void RestoreCursorShape();
    void WaitForInput(int timeoutMs);

    void* screenHandle_ = nullptr;  // the curses SCREEN
    bool cursesActive_ = false;
    bool utf8_ = false;
    bool brightAsBold_ = false;
    bool cursorShapeSet_ = false;
    bool fullRedraw_ = true;
    std::optional<KeyPress> pending_;
    std::array<std::array<Cell, ScreenColumns>, ScreenRows> shown_{};
};

}  // namespace talviron
