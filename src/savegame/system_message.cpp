/*
 * Turns an errno value into text, with the message locale set once, by the first call.
 */
#include "savegame/system_message.hpp"

#include <cerrno>
#include <clocale>
#include <cstring>

namespace talviron {

void FollowMessageLocale() {
    static const bool followed = [] {
        // setlocale may change errno, which the caller may still need.
        int saved = errno;
        std::setlocale(LC_MESSAGES, "");
        errno = saved;
        return true;
    }();
    (void)followed;
}

std::string SystemMessage(int error) {
    FollowMessageLocale();
    return std::strerror(error);
}

}  // namespace talviron
