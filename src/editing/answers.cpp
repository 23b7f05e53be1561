/*
 * Turns typed text into an Answer without touching the screen or the savegame. ReadAnswerFor picks
 * the yes/no or the number reader by the prompt, and both drop the blanks around the answer first.
 * An empty answer is kept apart from one that cannot be read, so a caller can pass over the first
 * quietly and complain about the second.
 */
#include "editing/answers.hpp"

#include <algorithm>
#include <cctype>

namespace talviron {
namespace {

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

int DigitValue(char ch, int base) {
    int v = -1;
    if (ch >= '0' && ch <= '9') v = ch - '0';
    if (ch >= 'a' && ch <= 'f') v = ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') v = ch - 'A' + 10;
    // A character that is no digit stays -1; a in base 10 gives 10, which is not below the base,
    // and is refused too.
    return v < base ? v : -1;
}

}  // namespace

Answer ReadYesNo(std::string_view answer) {
    answer = Trimmed(answer);
    if (answer.empty()) return Answer::Empty();
    if (EqualsIgnoringCase(answer, "y") || EqualsIgnoringCase(answer, "yes")) return Answer::Of(1);
    if (EqualsIgnoringCase(answer, "n") || EqualsIgnoringCase(answer, "no")) return Answer::Of(0);
    return Answer::NotUnderstood();
}

Answer ReadNumber(std::string_view answer, std::uint32_t maximum, bool refuseOutside) {
    answer = Trimmed(answer);
    if (answer.empty()) return Answer::Empty();
    if (EqualsIgnoringCase(answer, "max")) return Answer::Of(maximum);
    bool negative = false;
    if (answer.front() == '+' || answer.front() == '-') {
        negative = answer.front() == '-';
        answer.remove_prefix(1);
    }
    int base = 10;
    if (!answer.empty() && answer.front() == '$') {
        base = 16;
        answer.remove_prefix(1);
    }
    // A lone sign or $ ends here; the loop would run no times and take it for 0.
    if (answer.empty()) return Answer::NotUnderstood();
    // The true value of any length of digits, held only as far as it matters:
    // anything above the maximum is the maximum.
    std::uint64_t value = 0;
    for (char ch : answer) {
        int digit = DigitValue(ch, base);
        if (digit < 0) return Answer::NotUnderstood();
        // Stopping at maximum + 1 keeps the product within 64 bits and still tells too large from
        // just fitting: with maximum 4, "12" goes to 1, then 12 is cut to 5, and further digits
        // leave it at 5.
        value = std::min<std::uint64_t>(
            value * static_cast<unsigned>(base) + static_cast<unsigned>(digit),
            std::uint64_t{maximum} + 1);
    }
    // -0 is still 0 and passes; without refuseOutside, -5 becomes 0 below.
    if (refuseOutside && ((negative && value != 0) || value > maximum)) {
        return Answer::OutOfRange();
    }
    if (negative) return Answer::Of(0);
    return Answer::Of(static_cast<std::uint32_t>(std::min<std::uint64_t>(value, maximum)));
}

Answer ReadAnswerFor(const PromptKind& prompt, std::string_view answer) {
    return prompt.yesNo ? ReadYesNo(answer)
                        : ReadNumber(answer, prompt.maximum, prompt.refuseOutside);
}

std::string RangeText(const PromptKind& prompt) {
    return "0 to " + std::to_string(prompt.maximum);
}

}  // namespace talviron
