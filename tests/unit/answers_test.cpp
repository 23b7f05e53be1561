// The rules by which a typed answer becomes a value.

#include "editing/answers.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>

namespace talviron {
namespace {

// The largest number three bytes can hold, 2^24 - 1. The Count cases expect any larger answer to
// come back as this.
constexpr std::uint32_t Max = 16777215;

// One typed answer and what it must be read as. The printer and the test both dereference prompt,
// so it must never be null.
struct AnswerRule {
    const PromptKind* prompt;
    std::string typed;
    Answer expected;
};

// GoogleTest finds this operator through the type's namespace and uses it to show the parameter of
// a failing case.
std::ostream& operator<<(std::ostream& out, const AnswerRule& r) {
    return out << r.prompt->text << " \"" << r.typed << "\"";
}

class AnswerRules : public ::testing::TestWithParam<AnswerRule> {};

// The case's name, from what is typed: letters and digits as they are, any
// other byte as _XX (its hexadecimal), a long answer by its start and size.
std::string TypedName(const ::testing::TestParamInfo<AnswerRule>& info) {
    const std::string& typed = info.param.typed;
    // An empty answer has no character that is not a digit, so without this line it would pass for
    // a number below and be named number_.
    if (typed.empty()) return "nothing";
    auto named = [](std::string_view text) {
        std::string name;
        for (char c : text) {
            // The cast matters: isalnum is undefined for a negative value, which a plain char can
            // have.
            if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
                name += c;
            } else {
                // Room for the underscore, two hexadecimal digits and the closing zero. Thus " 12"
                // is named _2012 and "$FF" _24FF.
                char hex[4];
                std::snprintf(hex, sizeof hex, "_%02X", static_cast<unsigned char>(c));
                name += hex;
            }
        }
        return name;
    };
    // Names must differ within a suite, and the size keeps the long answers apart: 120 nines give
    // 9999_120_long, 120 zeros and "42" give 0000_122_long.
    if (typed.size() > 16) {
        return named(typed.substr(0, 4)) + "_" + std::to_string(typed.size()) + "_long";
    }
    // Not to be taken for a case's number.
    bool digits = typed.find_first_not_of("0123456789") == std::string::npos;
    // "0" becomes number_0, while "-0" has a byte that is no digit and becomes _2D0.
    return (digits ? "number_" : "") + named(typed);
}

TEST_P(AnswerRules, Read) {
    const AnswerRule& r = GetParam();
    Answer got = ReadAnswerFor(*r.prompt, r.typed);
    // Kind and value are both compared, even for answers that carry no number, so a refused answer
    // must also have the value that Answer's own maker gives it.
    EXPECT_EQ(got.kind, r.expected.kind);
    EXPECT_EQ(got.value, r.expected.value);
}

const Answer Empty = Answer::Empty();
const Answer Bad = Answer::NotUnderstood();
const Answer Out = Answer::OutOfRange();
Answer V(std::uint32_t v) {
    return Answer::Of(v);
}

// A number outside the range is brought into it: 16777216 gives Max and -5 gives 0. A $ starts a
// hexadecimal number, a sign may come first, and spaces may stand around the number but not inside
// it. Form is judged before range: "-12x" is not understood, rather than taken as 0.
INSTANTIATE_TEST_SUITE_P(
    Count, AnswerRules,
    ::testing::Values(
        AnswerRule{&CountPrompt, "MAX", V(Max)}, AnswerRule{&CountPrompt, "max", V(Max)},
        AnswerRule{&CountPrompt, "mAx", V(Max)}, AnswerRule{&CountPrompt, "16777215", V(Max)},
        AnswerRule{&CountPrompt, "16777216", V(Max)},
        AnswerRule{&CountPrompt, "99999999999", V(Max)},
        // Far more digits than any integer type holds.
        AnswerRule{&CountPrompt, std::string(120, '9'), V(Max)},
        AnswerRule{&CountPrompt, std::string(120, '0') + "42", V(42)},
        AnswerRule{&CountPrompt, "-5", V(0)}, AnswerRule{&CountPrompt, "-0", V(0)},
        AnswerRule{&CountPrompt, "-99999999999", V(0)}, AnswerRule{&CountPrompt, "+7", V(7)},
        AnswerRule{&CountPrompt, "0", V(0)}, AnswerRule{&CountPrompt, "$FF", V(255)},
        AnswerRule{&CountPrompt, "$ff", V(255)}, AnswerRule{&CountPrompt, "$FFFFFFFF", V(Max)},
        AnswerRule{&CountPrompt, " 12", V(12)}, AnswerRule{&CountPrompt, "12 ", V(12)},
        AnswerRule{&CountPrompt, "   ", Empty}, AnswerRule{&CountPrompt, "", Empty},
        AnswerRule{&CountPrompt, "12x", Bad}, AnswerRule{&CountPrompt, "-", Bad},
        AnswerRule{&CountPrompt, "+", Bad}, AnswerRule{&CountPrompt, "$", Bad},
        AnswerRule{&CountPrompt, "$G", Bad}, AnswerRule{&CountPrompt, "1 2", Bad},
        AnswerRule{&CountPrompt, "-12x", Bad}, AnswerRule{&CountPrompt, "MAXX", Bad},
        AnswerRule{&CountPrompt, "y", Bad}),
    TypedName);

// Only the whole words y, yes, n and no count, in any mix of case and with spaces around them. A
// part of a word ("ye") or a longer one ("yess") is refused, and so is "1", although yes has the
// value 1. Nothing but spaces is an empty answer, not a bad one.
INSTANTIATE_TEST_SUITE_P(
    YesNo, AnswerRules,
    ::testing::Values(AnswerRule{&YesNoPrompt, "Y", V(1)}, AnswerRule{&YesNoPrompt, "y", V(1)},
                      AnswerRule{&YesNoPrompt, "yes", V(1)}, AnswerRule{&YesNoPrompt, "YES", V(1)},
                      AnswerRule{&YesNoPrompt, "yEs", V(1)}, AnswerRule{&YesNoPrompt, " y ", V(1)},
                      AnswerRule{&YesNoPrompt, "N", V(0)}, AnswerRule{&YesNoPrompt, "n", V(0)},
                      AnswerRule{&YesNoPrompt, "no", V(0)}, AnswerRule{&YesNoPrompt, "NO", V(0)},
                      AnswerRule{&YesNoPrompt, "x", Bad}, AnswerRule{&YesNoPrompt, "ye", Bad},
                      AnswerRule{&YesNoPrompt, "yess", Bad}, AnswerRule{&YesNoPrompt, "1", Bad},
                      AnswerRule{&YesNoPrompt, "y n", Bad}, AnswerRule{&YesNoPrompt, "", Empty},
                      AnswerRule{&YesNoPrompt, "  ", Empty}),
    TypedName);

// Unlike a count, a number out of range is reported as such here. MAX is still understood and
// gives this prompt's own highest value, 4. The sign alone does not decide: "-0" is 0 and in
// range, "-1" is not.
INSTANTIATE_TEST_SUITE_P(
    Skill, AnswerRules,
    ::testing::Values(AnswerRule{&SkillPrompt, "3", V(3)}, AnswerRule{&SkillPrompt, "4", V(4)},
                      // A skill outside 0-4 is refused, never brought into it;
                      // 257 is 1 modulo 256: no byte conversion first.
                      AnswerRule{&SkillPrompt, "5", Out}, AnswerRule{&SkillPrompt, "7", Out},
                      AnswerRule{&SkillPrompt, "257", Out}, AnswerRule{&SkillPrompt, "MAX", V(4)},
                      AnswerRule{&SkillPrompt, "-1", Out}, AnswerRule{&SkillPrompt, "-0", V(0)},
                      AnswerRule{&SkillPrompt, std::string(40, '9'), Out},
                      AnswerRule{&SkillPrompt, "$3", V(3)}),
    TypedName);

}  // namespace
}  // namespace talviron
