/*
 * Blocks a fixed set of signals on construction and restores the earlier mask on destruction, so
 * an inner object leaves an outer one's block standing.
 */
#include "control/held_signals.hpp"

namespace talviron {
namespace {

constexpr int Held[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGUSR1, SIGUSR2,
                        SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM};

}  // namespace

HeldSignals::HeldSignals() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal : Held) sigaddset(&held, signal);
    sigprocmask(SIG_BLOCK, &held, &previous_);
}

HeldSignals::~HeldSignals() {
    sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace talviron
