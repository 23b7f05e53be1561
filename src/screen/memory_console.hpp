#pragma once

#include <deque>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "screen/console.hpp"

namespace talviron {

// Thrown when a script of keys runs out, so a test never waits forever; a
// std::exception like every other throw, so a catch of those reaches it.
struct ScriptEnded : std::exception {
    const char* what() const noexcept override { return "the scripted keys ran out"; }
};

// An in-memory 80x50 console with scripted keys.
class MemoryConsole : public Console {
  public:
    // Keys as text; braces name special keys: {Up} {Down} {Left} {Right}
    // {Home} {End} {PgUp} {PgDn} {Ins} {Del} {F1}..{F12} {Esc} {Enter} {Bs}
    // {Ctrl-C} {Ctrl-Z} {Alt-X} (any letter X) {Nul} (the byte 0 as a key).
    void Type(std::string_view script);
    void PushKey(KeyPress press) { keys_.push_back(press); }

    void SetMode(DisplayMode mode) override;
    void SetCursorShape() override { ++cursorShapeCalls_; }
    void WriteLine(std::string_view text) override;
    void Delay(int milliseconds) override { delayed_ += milliseconds; }
    void WaitForKey() override;
    bool KeyWaiting() override { return !keys_.empty(); }

    // The row's 80 glyph bytes.
    std::string RowText(int row) const;
    // count cells of the row from column, as text.
    std::string TextAt(int column, int row, int count) const;
    Colour ColourAt(int column, int row) const { return Screen().At(column, row).colour; }

    const std::vector<std::string>& Transcript() const { return transcript_; }
    std::vector<DisplayMode> ModeChanges() const { return modes_; }
    int Bells() { return bells_ += screen_.TakeBells(); }
    int DelayedMs() const { return delayed_; }
    int CursorShapeCalls() const { return cursorShapeCalls_; }
    int Suspends() const { return suspends_; }
    std::size_t KeysLeft() const { return keys_.size(); }

  protected:
    KeyPress NextKey() override;
    void Suspend() override { ++suspends_; }

  private:
    std::deque<KeyPress> keys_;
    std::vector<std::string> transcript_;
    std::vector<DisplayMode> modes_;
    int bells_ = 0;
    int delayed_ = 0;
    int cursorShapeCalls_ = 0;
    int suspends_ = 0;
};

}  // namespace talviron
