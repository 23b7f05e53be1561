#pragma once

#include <cstdint>
#include <string_view>

namespace talviron {

// The three kinds of prompt an edit puts on its row.
struct PromptKind {
    const char* text;
    bool yesNo;
    std::uint32_t maximum;  // what MAX means
};

constexpr PromptKind YesNoPrompt{"(Y/N):", true, 1};
constexpr PromptKind CountPrompt{"(0-16777215):", false, 16777215};
constexpr PromptKind SkillPrompt{"(0-4):", false, 4};

struct Answer {
    enum class Kind { Empty, NotUnderstood, Value };
    Kind kind;
    std::uint32_t value = 0;

    static Answer Empty() { return {Kind::Empty}; }
    static Answer NotUnderstood() { return {Kind::NotUnderstood}; }
    static Answer Of(std::uint32_t v) { return {Kind::Value, v}; }
    bool operator==(const Answer&) const = default;
};

// Y, y or yes in any case is 1; N, n or no in any case is 0. Blanks around
// the answer do not count.
Answer ReadYesNo(std::string_view answer);

// MAX in any case, or an optional sign and decimal digits or $ and hex digits
// of any length, clamped to 0..maximum. Blanks around the answer do not count.
Answer ReadNumber(std::string_view answer, std::uint32_t maximum);

Answer ReadAnswerFor(const PromptKind& prompt, std::string_view answer);

}  // namespace talviron
