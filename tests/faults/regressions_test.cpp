// Every input of the fuzz corpus, including each one that once broke a
// property, run through the same checks as the fuzz targets.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "checks.hpp"

namespace talviron::fuzz {
namespace {

using Check = std::optional<std::string> (*)(Input);

struct Target {
    const char* name;
    Check check;
};

void PrintTo(const Target& target, std::ostream* out) {
    *out << target.name;
}

class Corpus : public ::testing::TestWithParam<Target> {};

TEST_P(Corpus, EveryInputKeepsTheProperty) {
    std::filesystem::path dir = std::filesystem::path(TALVIRON_FUZZ_CORPUS) / GetParam().name;
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        auto problem = GetParam().check(bytes);
        EXPECT_FALSE(problem) << entry.path().filename() << ": " << problem.value_or("");
        ++inputs;
    }
    EXPECT_GT(inputs, 0) << "empty corpus " << dir;
}

INSTANTIATE_TEST_SUITE_P(Fuzz, Corpus,
                         ::testing::Values(Target{"answer", CheckAnswer},
                                           Target{"screen", CheckScreen},
                                           Target{"session", CheckSession}, Target{"wad", CheckWad},
                                           Target{"walk", CheckWalk}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace talviron::fuzz
