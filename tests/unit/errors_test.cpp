// Every error the program throws is a std::exception, so main's one catch
// reaches whatever escapes; and a Result says why it holds no value.

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <string>

#include "control/command_line.hpp"
#include "control/scripting.hpp"
#include "savegame/result.hpp"
#include "screen/console.hpp"
#include "screen/memory_console.hpp"

namespace talviron {
namespace {

// Each case throws inside a lambda, so one loop can catch errors of unrelated types through their
// common base and compare what() with the expected text.
TEST(Errors, EveryErrorThrownIsAStdExceptionWithItsMessage) {
    struct Case {
        const char* what;
        std::function<void()> raise;
        std::string message;
    };
    const Case cases[] = {
        {"usage", [] { throw UsageError{"unknown option --x"}; }, "unknown option --x"},
        {"script", [] { throw ScriptError{"answer not understood"}; }, "answer not understood"},
        {"end",
         [] {
             // The signal's number isn't part of the message: what() gives the same fixed words.
             throw ProgramEnd{ProgramEnd::Why::Signal, 15};
         },
         "the program was ended"},
        {"console", [] { throw ConsoleUnavailable{"not a terminal"}; }, "not a terminal"},
        {"keys", [] { throw ScriptEnded{}; }, "the scripted keys ran out"},
    };
    for (const Case& c : cases) {
        // Stays in place if the lambda returns without throwing, so the comparison fails with a
        // readable text.
        std::string caught = "nothing caught";
        try {
            c.raise();
        } catch (const std::exception& error) {
            caught = error.what();
        }
        EXPECT_EQ(caught, c.message) << c.what;
    }
}

TEST(Errors, AResultHoldsAValueOrTheReason) {
    Result<int> value = 7;
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, 7);
    // Failure is a type of its own, which lets a Result<std::string> tell a reason from a value
    // although both are made from text.
    Result<int> failed = Failure{"cannot open x.wad"};
    EXPECT_FALSE(failed);
    EXPECT_EQ(failed.Reason(), "cannot open x.wad");
    // A string value is no reason.
    Result<std::string> text = std::string("MAP01");
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "MAP01");
    // Without a value to hold, a default-made Result<void> means success, and only a Failure makes
    // it false.
    Result<void> done;
    EXPECT_TRUE(done);
    Result<void> refused = Failure{"not a WAD file"};
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.Reason(), "not a WAD file");
}

}  // namespace
}  // namespace talviron
