#pragma once

// The system's words for an errno, in the user's language (LC_MESSAGES).

#include <string>

namespace talviron {

// The messages' locale is loaded at the first message, not at start-up:
// most runs show none, and loading it costs eight system calls.
void FollowMessageLocale();

// strerror's text for error, after FollowMessageLocale.
std::string SystemMessage(int error);

}  // namespace talviron
