/*
 * Draws at least once, redraws before each prompt, and returns on any outcome but Continue.
 */
#include "control/main_loop.hpp"

#include "editing/command_prompt.hpp"
#include "screen/status_screen.hpp"

namespace talviron {

void RunMainLoop(Console& console, Session& session) {
    do {
        DrawStatusScreen(console, session);
    } while (CommandPrompt(console, session) == CommandOutcome::Continue);
}

}  // namespace talviron
