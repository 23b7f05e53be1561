/*
 * Relies on mkdtemp to pick a name not yet taken and create the directory in one step.
 */
#include "support/temp_dir.hpp"

#include <stdlib.h>

#include <stdexcept>
#include <system_error>

namespace talviron::support {

TempDir::TempDir(const std::filesystem::path& parent) {
    std::string pattern = (parent / "talviron-test-XXXXXX").string();
    // mkdtemp replaces the X's in pattern's own buffer, so pattern holds the real name afterwards.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed in " + parent.string());
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload reports a failed removal without throwing, as a destructor must not
    // throw.
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace talviron::support
