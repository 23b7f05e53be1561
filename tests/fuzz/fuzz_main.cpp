// The libFuzzer entry point of every target: TALVIRON_FUZZ_CHECK names the
// property (a function of checks.hpp) the target checks.

#include <cstdio>
#include <cstdlib>

#include "checks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (auto problem = talviron::fuzz::TALVIRON_FUZZ_CHECK({data, size})) {
        std::fprintf(stderr, "property broken: %s\n", problem->c_str());
        std::abort();
    }
    return 0;
}
