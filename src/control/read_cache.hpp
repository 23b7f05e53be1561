#pragma once

// Reads for the options that go over many files (--print, --json, --check,
// --list of several): inside one command (one descriptor) the file is read
// once, whole, and every field and body search is served from memory.

#include "savegame/save_file.hpp"

namespace talviron {

// The POSIX calls with pread served from the whole file, read once per
// descriptor; closing the descriptor drops it. Other FileOps (the tests'
// faults) are used as they are.
const FileOps& ReadCachedOps(const FileOps& ops);

}  // namespace talviron
