#include "control/main_loop.hpp"

#include "editing/command_prompt.hpp"
#include "screen/status_screen.hpp"

namespace talviron {

void RunMainLoop(ProgramState& state) {
    do {
        DrawStatusScreen(state);
        CommandPrompt(state);
    } while (!state.quitRequested);
}

}  // namespace talviron
