/*
 * Puts functions in front of open, pread, mmap and fdatasync that look at the live FaultContext
 * first, then either fail or pass the call on to the system. They take no context argument, so a
 * static pointer leads them to the settings and to the call log, and a context must be alive when
 * the code under test opens, reads, writes or flushes. Whatever else the table holds stays as
 * PosixFileOps() gives it.
 */
#include "support/fault_context.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace talviron::support {

FaultContext* FaultContext::current_ = nullptr;

FaultContext::FaultContext() {
    if (current_ != nullptr) {
        std::fputs("a FaultContext is made while another lives\n", stderr);
        std::abort();
    }
    current_ = this;
}

FaultContext::~FaultContext() {
    current_ = nullptr;
}

FaultContext& FaultContext::Current() {
    if (current_ == nullptr) {
        std::fputs("FaultContext::Ops() used with no FaultContext alive\n", stderr);
        std::abort();
    }
    return *current_;
}

namespace {

int ContextOpen(const char* path, int flags) {
    // An open is only redirected: it is not logged in calls, and no flag makes it fail.
    const std::string& instead = FaultContext::Current().openInstead;
    return PosixFileOps().open(instead.empty() ? path : instead.c_str(), flags);
}

ssize_t ContextPread(int fd, void* buffer, size_t count, off_t offset) {
    FaultContext& context = FaultContext::Current();
    // Logged ahead of the early return, or a read made to fail would be missing from calls.
    context.calls.push_back({'r', offset});
    if (context.failReads) {
        errno = EIO;
        return -1;
    }
    return ::pread(fd, buffer, count, offset);
}

// SaveFile writes through a shared mapping of the field's pages: making the
// mapping fail is what fails the write.
void* ContextMmap(void* address, size_t length, int protection, int flags, int fd, off_t offset) {
    // A mapping without PROT_WRITE is no write: it passes through unlogged, and failWrites leaves
    // it alone.
    if ((protection & PROT_WRITE) != 0) {
        FaultContext& context = FaultContext::Current();
        // This is where the mapping starts, which mmap wants on a page boundary, so it can lie
        // before the field being written.
        context.calls.push_back({'w', offset});
        if (context.failWrites) {
            errno = EIO;
            return MAP_FAILED;
        }
    }
    return ::mmap(address, length, protection, flags, fd, offset);
}

int ContextFdatasync(int fd) {
    FaultContext& context = FaultContext::Current();
    context.calls.push_back({'s', 0});
    if (context.failFlushes) {
        errno = EIO;
        return -1;
    }
    return ::fdatasync(fd);
}

}  // namespace

const FileOps& FaultContext::Ops() {
    // Built once, at the first call. The table holds no settings itself, so each later context can
    // share it.
    static const FileOps ops = [] {
        FileOps o = PosixFileOps();
        o.open = ContextOpen;
        o.pread = ContextPread;
        o.mmap = ContextMmap;
        o.fdatasync = ContextFdatasync;
        return o;
    }();
    return ops;
}

}  // namespace talviron::support
