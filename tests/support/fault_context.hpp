#pragma once

// File operations that fail, or open another file, on demand, for one test.

#include <cstdint>
#include <string>
#include <vector>

#include "savegame/save_file.hpp"

namespace talviron::support {

// A test makes one FaultContext, sets its members when it likes, and hands
// Ops() to the code under test. Ops()'s functions find the context through
// FaultContext::Current(), which the constructor sets and the destructor
// clears: no setting outlives its test. Only one context lives at a time.
class FaultContext {
  public:
    FaultContext();
    ~FaultContext();
    FaultContext(const FaultContext&) = delete;
    FaultContext& operator=(const FaultContext&) = delete;

    // When not empty, every open ignores the path asked for and opens this.
    std::string openInstead;
    // While set, each read (pread), each write (the field's pages mapped for
    // writing) or each flush (fdatasync) fails with EIO.
    bool failReads = false;
    bool failWrites = false;
    bool failFlushes = false;

    // Every read, write and flush, in order, failed or not.
    struct Call {
        char what;        // r: a read, w: a write, s: a flush
        std::int64_t at;  // the file position of a read or write
    };
    std::vector<Call> calls;

    // The Posix operations, but for the above.
    static const FileOps& Ops();
    // The live context; aborts the test program when there is none.
    static FaultContext& Current();

  private:
    static FaultContext* current_;
};

}  // namespace talviron::support
