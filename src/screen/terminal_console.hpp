#pragma once

#include <sys/ioctl.h>
#include <termios.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "screen/console.hpp"
#include "screen/key_decoder.hpp"

namespace talviron {

// The real terminal, drawn through its terminfo description: full-screen
// mode is the alternate screen, and the exit mode gives back the normal
// screen as the user had it. Each frame sends only the cells that changed.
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
    enum class Match { None, Beginning, Whole };
    struct DescribedKey {
        std::string sequence;
        TerminalKey key;
    };

    void LoadTerminal();
    // The full screen begun (the terminal checked and its description
    // loaded) and ended, once each; Enter and Leave set and undo the
    // terminal's modes, again after a suspension too.
    void StartFullScreen();
    void EndFullScreen();
    // The modes and size already asked of the terminal, if any.
    void EnterFullScreen(const struct termios* modesNow = nullptr,
                         const struct winsize* sizeNow = nullptr);
    void LeaveFullScreen();
    void Render();
    void RenderTooSmall();
    void ClearAll();
    void MoveTo(int row, int column);
    void SetColour(Colour colour);
    void PutGlyph(std::uint8_t glyph);
    bool TooSmall() const;
    void ReadSize(const struct winsize* sizeNow = nullptr);
    void Resize();
    void FillInput();
    Match MatchKey(std::size_t& length, TerminalKey& key) const;
    std::optional<KeyInput> TakeInput(bool wait);
    std::optional<KeyPress> TryDecodeKey();
    void TakeSignals();
    void HandleSignal(int signal);
    void RestoreCursorShape();
    void WaitForInput(int timeoutMs);
    void FlushLines();

    bool terminalLoaded_ = false;
    bool fullScreen_ = false;  // the full screen is on
    bool utf8_ = false;
    bool hasColours_ = false;
    bool brightAsBold_ = false;
    bool scrollsAtLastCell_ = false;
    bool cursorShapeSet_ = false;
    bool fullRedraw_ = true;
    bool shellModesSaved_ = false;
    struct termios shellModes_ {};
    int lines_ = 24;
    int columns_ = 80;
    // What the terminal shows: its cursor (-1: not known), colour and cells.
    int cursorRow_ = -1;
    int cursorColumn_ = -1;
    Colour colourShown_ = StartupColour;
    bool boldShown_ = false;
    std::vector<DescribedKey> keys_;
    std::string input_;  // bytes read and not yet decoded
    // Lines outside the full screen, written together when the program
    // next waits, changes mode or ends (the banner is one write).
    std::string waitingLines_;
    std::optional<KeyPress> pending_;
    std::array<std::array<Cell, ScreenColumns>, ScreenRows> shown_{};
};

}  // namespace talviron
