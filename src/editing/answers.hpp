#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace talviron {

// The three kinds of prompt an edit puts on its row.
struct PromptKind {
    const char* text;
    bool yesNo;
    std::uint32_t maximum;  // what MAX means
    // A number outside 0..maximum is refused rather than brought into it:
    // a skill above 4 is no skill.
    bool refuseOutside = false;
};

constexpr PromptKind YesNoPrompt{"(Y/N):", true, 1};
constexpr PromptKind CountPrompt{"(0-16777215):", false, 16777215};
constexpr PromptKind SkillPrompt{"(0-4):", false, 4, true};

struct Answer {
    enum class Kind { Empty, NotUnderstood, OutOfRange, Value };
    Kind kind;
    std::uint32_t value = 0;

    static Answer Empty() { return {Kind::Empty}; }
    static Answer NotUnderstood() { return {Kind::NotUnderstood}; }
    static Answer OutOfRange() { return {Kind::OutOfRange}; }
    static Answer Of(std::uint32_t v) { return {Kind::Value, v}; }
    bool operator==(const Answer&) const = default;
};

// Y, y or yes in any case is 1; N, n or no in any case is 0. Blanks around
// the answer do not count.
Answer ReadYesNo(std::string_view answer);

// MAX in any case, or an optional sign and decimal digits or $ and hex digits
// of any length, clamped to 0..maximum (or, with refuseOutside, OutOfRange
// when outside it). Blanks around the answer do not count.
Answer ReadNumber(std::string_view answer, std::uint32_t maximum, bool refuseOutside = false);

// "0 to 4": what a refused answer is told.
std::string RangeText(const PromptKind& prompt);

Answer ReadAnswerFor(const PromptKind& prompt, std::string_view answer);

}  // namespace talviron
