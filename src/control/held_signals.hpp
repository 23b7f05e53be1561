#pragma once

#include <signal.h>

namespace talviron {

// While one lives, the signals that end the program wait: a command that
// writes several places (health into the record and the body, a list of
// --set) is never cut half way. On its end a waiting signal ends the
// program as it would have, after the writes.
class HeldSignals {
  public:
    HeldSignals();
    ~HeldSignals();
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

  private:
    sigset_t previous_;
};

}  // namespace talviron
