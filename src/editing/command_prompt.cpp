#include "editing/command_prompt.hpp"

#include "editing/field_menu.hpp"
#include "editing/max_values.hpp"

namespace talviron {

void NextPlayer(ProgramState& state) {
    if (state.layout->recordsOfPresentPlayersOnly) {
        // Absent players have no record to show.
        for (int step = 1; step <= MaxPlayers; ++step) {
            int player = (state.currentPlayer + step) % MaxPlayers;
            if (IsPresent(state, player)) {
                state.currentPlayer = static_cast<std::int16_t>(player);
                break;
            }
        }
    } else if (++state.currentPlayer > state.lastPlayer) {
        state.currentPlayer = 0;
    }
    state.recordSlot = RecordSlot(state.file, *state.layout, state.currentPlayer);
}

void CommandPrompt(ProgramState& state) {
    Console& console = state.console;
    console.SetCursorShape();
    console.PutText(11, CommandRow, LightGrey,
                    "<C>hange values, <M>ax Values, Next <P>layer, <Q>uit:");
    console.PutText(12, CommandRow, White, "C");
    console.PutText(29, CommandRow, White, "M");
    console.PutText(48, CommandRow, White, "P");
    console.PutText(58, CommandRow, White, "Q");
    console.PutText(64, CommandRow, White, "");
    console.WaitForKey();
    state.quitRequested = false;
    int code = console.ReadKey();
    if (code == key::Extended) {
        console.ReadKey();
        return;
    }
    if (code >= 'a' && code <= 'z') code -= 'a' - 'A';
    switch (code) {
        case 'C':
            SelectField(state);
            break;
        case 'M':
            MaxValues(state);
            break;
        case 'P':
            NextPlayer(state);
            break;
        case 'Q':
            state.quitRequested = true;
            break;
        default:
            break;
    }
}

}  // namespace talviron
